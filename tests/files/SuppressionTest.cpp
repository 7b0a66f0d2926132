#include "files/Suppression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CheckerTestSupport.h"
#include "TestSupport.h"
#include "files/HHtmlFile.h"

namespace tarvel {
namespace {

// The keys left on a strict page with `body` after its check, with
// `suppression` in force; `suppressed` gets how many went.
std::vector<std::string> KeysLeft(const std::string& body, TSuppression& suppression,
                                  int32_t& suppressed) {
  const TestFolder site;
  const std::string path = site.Path() + "/page.html";
  WriteFileBytes(path, kStrictDocTypeLine + "<title>t</title>\n" + body);
  THTMLFile page(path, CheckerDataTree());
  page.Suppression = &suppression;
  page.Check();
  std::vector<std::string> keys;
  for (int32_t i = 0; i < page.Errors()->Count(); ++i)
    keys.emplace_back(page.Errors()->Defs(i).key);
  suppressed = page.SuppressedSyntax;
  EXPECT_EQ(page.SyntaxLevel, page.Errors()->LowestLevel());
  return keys;
}

TEST(SuppressionTest, CommentsInThePageExemptTheirRangesAndLines) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> left;
  };
  const std::string both = "<p>1 < 2<font>x</font></p>\n";
  const Case cases[] = {
      {"none", both, {"lt-in-text", "undefined-element"}},
      {"next line, by key",
       "<!-- tarvel-disable-next-line lt-in-text -->\n" + both,
       {"undefined-element"}},
      {"next line only",
       "<!-- tarvel-disable-next-line -->\n<p>1 < 2</p>\n<p>3 < 4</p>\n",
       {"lt-in-text"}},
      {"two on one line", "<!-- tarvel-disable-next-line lt-in-text --><!-- "
       "tarvel-disable-next-line 2601 -->\n" + both, {}},
      {"range, all",
       "<!-- tarvel-disable -->\n" + both + "<!-- tarvel-enable -->\n<p>3 < 4</p>\n",
       {"lt-in-text"}},
      {"range, keys and codes", "<!-- tarvel-disable lt-in-text, 2601 -->\n" + both, {}},
      {"enable one of all", "<!-- tarvel-disable -->\n<!-- tarvel-enable lt-in-text -->\n" + both,
       {"lt-in-text"}},
      {"enable one of two",
       "<!-- tarvel-disable lt-in-text,undefined-element -->\n<!-- tarvel-enable 1001 -->\n" +
           both,
       {"lt-in-text"}},
      {"unknown key harmless", "<!-- tarvel-disable no-such-key -->\n" + both,
       {"lt-in-text", "undefined-element"}},
      {"other words", "<!-- tarvel-disabled --><!-- see tarvel-disable -->\n" + both,
       {"lt-in-text", "undefined-element"}},
  };
  for (const Case& c : cases) {
    TSuppression suppression;
    int32_t suppressed = -1;
    EXPECT_EQ(KeysLeft(c.body, suppression, suppressed), c.left) << c.name;
  }
}

// The HTML5 tree builder lists its comments as the HTML 4 one does.
TEST(SuppressionTest, CommentsOfAnHtml5PageExemptTheirLines) {
  const TestFolder site;
  const std::string path = site.Path() + "/page.html";
  WriteFileBytes(path, "<!DOCTYPE html>\n<title>t</title>\n"
                       "<!-- tarvel-disable-next-line obsolete-element -->\n<center>x</center>\n"
                       "<center>y</center>\n");
  THTMLFile page(path, CheckerDataTree());
  TSuppression suppression;
  page.Suppression = &suppression;
  page.Check();
  ASSERT_EQ(page.Errors()->Count(), 1);
  EXPECT_EQ(page.Errors()->Messages(0), "HTML5 : 廃止された要素です : <center> (代わり: CSS)");
  EXPECT_EQ(page.Errors()->Positions(0), 107);  // the second center, after four CR LF
  EXPECT_EQ(page.SuppressedSyntax, 1);
}

TEST(SuppressionTest, IgnoredKeysAndCodesGoAndAreCounted) {
  const std::string body = "<p>1 < 2 3 < 4<font>x</font></p>\n";
  TSuppression byCode;
  EXPECT_TRUE(byCode.Ignore("1001"));
  EXPECT_FALSE(byCode.Ignore("no-such-key"));
  EXPECT_FALSE(byCode.Ignore("9999"));
  int32_t suppressed = 0;
  EXPECT_EQ(KeysLeft(body, byCode, suppressed), std::vector<std::string>{"undefined-element"});
  EXPECT_EQ(suppressed, 2);
  TSuppression byKey;
  EXPECT_TRUE(byKey.Ignore("undefined-element"));
  EXPECT_EQ(KeysLeft(body, byKey, suppressed),
            (std::vector<std::string>{"lt-in-text", "lt-in-text"}));
  EXPECT_EQ(suppressed, 1);
}

// A page that is no HTML document keeps its verdict's effect on the
// record when the verdict is not reported.
TEST(SuppressionTest, ASuppressedNotHtmlVerdictStillEndsThePagesCheck) {
  const TestFolder site;
  const std::string path = site.Path() + "/plain.html";
  WriteFileBytes(path, "plain text");
  TSuppression suppression;
  ASSERT_TRUE(suppression.Ignore("not-html"));
  ASSERT_TRUE(suppression.Ignore("2509"));
  THTMLFile page(path, CheckerDataTree());
  page.Suppression = &suppression;
  page.Check();
  EXPECT_EQ(page.Errors()->Count(), 0);
  EXPECT_EQ(page.SuppressedSyntax, 2);
  EXPECT_EQ(page.SyntaxLevel, 9);
  EXPECT_TRUE(page.Checked());
}

// Thousands of comments and messages; the list's cap counts the
// suppressed messages too, as they were found before they were dropped.
TEST(SuppressionTest, ManyCommentsAndMessages) {
  std::string body;
  for (int i = 0; i < 3000; ++i)
    body += "<!-- tarvel-disable --><!-- tarvel-enable lt-in-text --><!-- "
            "tarvel-disable-next-line 1001 -->\n<p>1 < 2</p>\n<p>3 < 4</p>\n";
  TSuppression suppression;
  int32_t suppressed = 0;
  const std::vector<std::string> left = KeysLeft(body, suppression, suppressed);
  EXPECT_EQ(left.size() + static_cast<size_t>(suppressed), static_cast<size_t>(THErrors::kMaxCount));
  EXPECT_EQ(suppressed, THErrors::kMaxCount / 2);
  EXPECT_EQ(std::count(left.begin(), left.end(), "lt-in-text"), suppressed);
}

}  // namespace
}  // namespace tarvel
