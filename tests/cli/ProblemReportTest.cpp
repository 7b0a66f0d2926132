#include "cli/ProblemReport.h"

#include <gtest/gtest.h>

#include <string>

#include "CheckJobSupport.h"
#include "CheckerTestSupport.h"
#include "TestSupport.h"
#include "files/CheckJob.h"

namespace tarvel {
namespace {

// A page whose name and messages carry markup, quotes and commas: the HTML
// report shows them as text, the CSV keeps each in its field.
TEST(ProblemReportTest, PageTextsAreEscapedInHtmlAndQuotedInCsv) {
  TestFolder site;
  const std::string name = "a\"b,<i>.html";
  WriteFileBytes(site.Path() + "/" + name,
                 kStrictDocTypeLine + "<title>t</title><p><a href=\"<script>,\">x</a></p>");
  TCheckJob job(InitSettingsTree(), "");
  TSiteFindings findings;
  RunCheckJob(job, {site.Path() + "/" + name}, findings, 1);
  const TRowName rowName = [&](int32_t row) {
    return std::string(job.List().Rows(row).Record->Name());
  };

  const std::string html = ProblemReportHtml(findings, job.List(), rowName);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("a&quot;b,&lt;i&gt;.html"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;,"), std::string::npos);

  const std::string csv = ProblemReportCsv(findings, job.List(), rowName);
  EXPECT_TRUE(
      csv.starts_with("ファイル,行,桁,レベル,コード,キー,メッセージ\r\n\"a\"\"b,<i>.html\",2,28,"))
      << csv;
  EXPECT_NE(csv.find(",2701,link-target-missing,\"参照先のファイルがリストにありません - "
                     "\"\"<script>,\"\"\"\r\n"),
            std::string::npos)
      << csv;
}

// A name that a spreadsheet would take for a formula is kept as text.
TEST(ProblemReportTest, CsvFieldsThatLookLikeFormulasStayText) {
  TestFolder site;
  const std::vector<std::string> names = {"=1+2.html", "@a.html", "-b.html", "+c.html"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(site.Path() + "/" + name);
    WriteFileBytes(paths.back(), "<title>t</title><p>1 < 2</p>");
  }
  TCheckJob job(InitSettingsTree(), "");
  TSiteFindings findings;
  RunCheckJob(job, paths, findings, 1);
  const std::string csv = ProblemReportCsv(findings, job.List(), [&](int32_t row) {
    return std::string(job.List().Rows(row).Record->Name());
  });
  for (const std::string& name : names)
    EXPECT_NE(csv.find("\r\n\"'" + name + "\","), std::string::npos) << name << "\n" << csv;
}

}  // namespace
}  // namespace tarvel
