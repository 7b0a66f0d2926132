// --format=html: the report the desktop program's problems window saves,
// written once every row is in.
#include "cli/ProblemReport.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {
namespace {

class THtmlReport final : public TListReport {
 public:
  THtmlReport(const TFileList& list, const TDisplayNames& names)
      : TListReport(list, names), list_(list), names_(names) {
    findings_.Reset(list.Count());
  }
  void Row(std::ostream&, const TFinishedRow& row) override { findings_.RowFinished(row); }
  void End(std::ostream& out) override {
    out << ProblemReportHtml(findings_, list_,
                             [this](int32_t row) { return names_.Name(list_, row); });
  }

 private:
  const TFileList& list_;
  const TDisplayNames& names_;
  TSiteFindings findings_;
};

}  // namespace

std::unique_ptr<TReportWriter> MakeHtmlReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<THtmlReport>(list, names);
}

}  // namespace tarvel
