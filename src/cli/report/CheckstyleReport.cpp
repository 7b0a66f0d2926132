// Checkstyle's XML report, which CI servers and code-review tools read: a
// <file> per HTML page, an <error> per message with its key as the source.
#include "cli/CheckReport.h"
#include "cli/Severity.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {
namespace {

// Checkstyle's words for the severities.
std::string_view CheckstyleSeverity(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    default: return "info";
  }
}

class TCheckstyleReport : public TListReport {
 public:
  using TListReport::TListReport;

  void Begin(std::ostream& out) override {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n";
  }
  void Row(std::ostream& out, const TFinishedRow& row) override;
  void End(std::ostream& out) override { out << "</checkstyle>\n"; }
};

void TCheckstyleReport::Row(std::ostream& out, const TFinishedRow& row) {
  if (!HasResults(row)) return;
  std::string file = "<file name=\"" + XmlText(ShownName(row)) + "\">\n";
  for (const TReportedMessage& message : row.messages) {
    AppendDecimal(file += "<error line=\"", message.start.Line);
    AppendDecimal(file += "\" column=\"", message.start.Column);
    ((file += "\" severity=\"") += CheckstyleSeverity(SeverityOf(*message.def))) += "\" message=\"";
    ((file += XmlText(message.text)) += "\" source=\"") += message.def->key;
    file += "\"/>\n";
  }
  file += "</file>\n";
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
}

}  // namespace

std::unique_ptr<TReportWriter> MakeCheckstyleReport(const TFileList& list,
                                                    const TDisplayNames& names) {
  return std::make_unique<TCheckstyleReport>(list, names);
}

}  // namespace tarvel
