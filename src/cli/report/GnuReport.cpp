// The format of compilers' diagnostics, which editors jump through (Emacs's
// compilation mode, Vim's errorformat "%f:%l:%c: %t%*[^:]: %m"): one line per
// message, PATH:LINE:COLUMN: SEVERITY: TEXT [KEY]. Control bytes in the path
// and the text are escaped as in the text format, so each stays on its line.
#include "cli/CheckReport.h"
#include "cli/Severity.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {

void AppendPlaceAndMessage(std::string& out, const TReportedMessage& message) {
  AppendDecimal(out, message.start.Line);
  AppendDecimal(out += ':', message.start.Column);
  ((out += ": ") += SeverityName(SeverityOf(*message.def))) += ": ";
  (((out += PrintableName(message.text)) += " [") += message.def->key) += "]\n";
}

namespace {

class TGnuReport : public TListReport {
 public:
  using TListReport::TListReport;

  void Row(std::ostream& out, const TFinishedRow& row) override {
    WriteMessageLines(out, row, AppendPlaceAndMessage);
  }
};

}  // namespace

std::unique_ptr<TReportWriter> MakeGnuReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<TGnuReport>(list, names);
}

}  // namespace tarvel
