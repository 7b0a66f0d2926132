// The default format: one line per message, PATH:LINE:COLUMN: CODE TEXT,
// control bytes of the path and the text escaped so that each stays on its
// line and none reaches the terminal.
#include "cli/CheckReport.h"
#include "cli/CliMessages.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {
namespace {

class TTextReport : public TListReport {
 public:
  using TListReport::TListReport;

  void Row(std::ostream& out, const TFinishedRow& row) override {
    WriteMessageLines(out, row, [](std::string& lines, const TReportedMessage& message) {
      AppendDecimal(lines, message.start.Line);
      AppendDecimal(lines += ':', message.start.Column);
      AppendDecimal(lines += ": ", message.def->code);
      ((lines += ' ') += PrintableName(message.text)) += '\n';
    });
  }

  // A heading with their count, then a path a line.
  void Orphans(std::ostream& out, const std::vector<int32_t>& rows) override {
    out << FormatMessage(CliText::OrphansHeading, {std::to_string(rows.size())}) << "\n";
    for (const int32_t row : rows) out << "  " << PrintableName(ShownName(row)) << "\n";
  }
};

}  // namespace

std::unique_ptr<TReportWriter> MakeTextReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<TTextReport>(list, names);
}

}  // namespace tarvel
