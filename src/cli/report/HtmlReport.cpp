// --format=html: the report the desktop program's problems window saves,
// written once every row is in.
#include "cli/ProblemReport.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {
namespace {

class THtmlReport final : public TListReport {
 public:
  using TListReport::TListReport;
  void Row(std::ostream&, const TFinishedRow& row) override { findings_.RowFinished(row); }
  void End(std::ostream& out) override {
    out << ProblemReportHtml(findings_, List(), [this](int32_t row) { return ShownName(row); });
  }

 private:
  TSiteFindings findings_;
};

}  // namespace

std::unique_ptr<TReportWriter> MakeHtmlReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<THtmlReport>(list, names);
}

}  // namespace tarvel
