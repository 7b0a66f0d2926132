#include "cli/ProblemReport.h"

#include <gtest/gtest.h>

#include <string>

#include "CheckerTestSupport.h"
#include "CheckJobSupport.h"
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
  EXPECT_TRUE(csv.starts_with("ファイル,行,桁,レベル,コード,キー,メッセージ\r\n\"a\"\"b,<i>.html\",2,28,"))
      << csv;
  EXPECT_NE(csv.find(",2701,link-target-missing,\"参照先のファイルがリストにありません - "
                     "\"\"<script>,\"\"\"\r\n"),
            std::string::npos)
      << csv;
}

}  // namespace
}  // namespace tarvel
