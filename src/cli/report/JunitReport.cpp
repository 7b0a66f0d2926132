// JUnit's XML report, which CI servers show as test results: one test suite,
// a test case per HTML page, and a <failure> listing the messages of each
// page that has any (an <error> for a page that could not be checked).
// The suite's counts come first, so the cases wait in memory until the end.
#include "cli/CheckReport.h"
#include "cli/report/ReportWriters.h"

namespace tarvel {
namespace {

class TJunitReport : public TListReport {
 public:
  using TListReport::TListReport;

  void Row(std::ostream& out, const TFinishedRow& row) override;
  void End(std::ostream& out) override;

 private:
  // The failure's text: a line per message, LINE:COLUMN: SEVERITY: TEXT [KEY].
  static std::string FailureText(const TFinishedRow& row);

  std::string cases_;
  int64_t tests_ = 0;
  int64_t failures_ = 0;
  int64_t errors_ = 0;
};

std::string TJunitReport::FailureText(const TFinishedRow& row) {
  std::string text;
  for (const TReportedMessage& message : row.messages) AppendPlaceAndMessage(text, message);
  return XmlText(text);
}

void TJunitReport::Row(std::ostream&, const TFinishedRow& row) {
  if (!HasResults(row)) return;
  ++tests_;
  const std::string name = XmlText(ShownName(row));
  (cases_ += "<testcase classname=\"tarvel-check\" name=\"") += name;
  if (!row.error.empty()) {
    ++errors_;
    ((cases_ += "\"><error message=\"") += XmlText(row.error)) += "\"/></testcase>\n";
  } else if (!row.messages.empty()) {
    ++failures_;
    AppendDecimal(cases_ += "\"><failure message=\"", static_cast<int64_t>(row.messages.size()));
    ((cases_ += " messages\">") += FailureText(row)) += "</failure></testcase>\n";
  } else {
    cases_ += "\"/>\n";
  }
}

void TJunitReport::End(std::ostream& out) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"tarvel-check\"";
  AppendDecimal(head += " tests=\"", tests_);
  AppendDecimal(head += "\" failures=\"", failures_);
  AppendDecimal(head += "\" errors=\"", errors_);
  head += "\">\n";
  out << head << cases_ << "</testsuite>\n";
}

}  // namespace

std::unique_ptr<TReportWriter> MakeJunitReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<TJunitReport>(list, names);
}

}  // namespace tarvel
