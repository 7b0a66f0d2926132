#include "cli/SiteReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "CheckerTestSupport.h"
#include "TestMessageRows.h"
#include "files/CheckRecords.h"

namespace tarvel {
namespace {

// Pages are captured on several threads into one pool: each text must get
// one id, and every view handed out must stay valid as the pool grows.
TEST(TextPoolTest, InternsEachTextOnceAcrossThreads) {
  std::vector<std::string> texts = {"", "short", "a text longer than any inline string buffer"};
  for (int i = 0; i < 2000; ++i) texts.push_back("message " + std::to_string(i));
  TTextPool pool;
  const TTextPool::Id first = pool.Intern(texts[2]);
  const std::string_view firstView = pool.Text(first);

  std::vector<std::vector<TTextPool::Id>> ids(2);
  std::vector<std::thread> threads;
  for (auto& threadIds : ids)
    threads.emplace_back([&texts, &pool, &threadIds] {
      for (const std::string& text : texts) threadIds.push_back(pool.Intern(text));
    });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[0][2], first);
  EXPECT_EQ(firstView, texts[2]);
  std::vector<bool> seen(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const TTextPool::Id id = ids[0][i];
    ASSERT_LT(id, texts.size()) << texts[i];
    EXPECT_FALSE(seen[id]) << texts[i];
    seen[id] = true;
    EXPECT_EQ(pool.Text(id), texts[i]);
  }
}

// The JSON report keeps only the links that the page record does not and
// puts them back among the record's local links, after the check lists that
// held them all are freed.
TEST(OtherLinksTest, GiveBackEveryLinkInPageOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.html", "b.html#x", "#top"},
      {"http://example.com/", "/root.html", "mailto:a@b"},
      {"http://example.com/", "a.html", "/b.html", "", "C:/d.html", "#top", "//host/x", "?q"},
      {"a.html", "https://example.com/a.html", "/a.html", "a.html", "d?x:y"},
  };
  for (const std::vector<std::string>& values : cases) {
    THTMLFile page("/site/page.html", CheckerDataTree());
    for (const std::string& value : values) page.Page.Results.Links.push_back({value, nullptr});
    page.CollectLocalLinks();
    const TOtherLinks others = TOtherLinks::Of(page.Links());
    page.FreeCheckLists();
    EXPECT_EQ(others.With(page.LocalLinks),
              std::vector<std::string_view>(values.begin(), values.end()))
        << testing::PrintToString(values);
  }
}

// A row's syntax messages, captured in its report, and its link messages,
// kept by its page record, print as one list would hold them: by position,
// a link message after the syntax messages at its position, and no more
// than a list takes.
class SiteReportTest : public testing::Test {
 protected:
  SiteReportTest() { list_.AddOneFile("/site/page.html"); }

  // The text report of the page, given its messages as code and position.
  std::string PrintText(const std::vector<std::pair<int32_t, int32_t>>& syntax,
                        const std::vector<std::pair<int32_t, int32_t>>& links) {
    std::vector<TPageReport> pages(1);
    for (const auto& [code, position] : syntax)
      pages[0].messages.push_back({&TestRow(code), position, 0, texts_.Intern("s")});
    THTMLFile& page = *list_.Rows(0).Html();
    page.NewErrors();
    for (const auto& [code, position] : links)
      page.Page.Errors->Add(TestRow(code), "l", position, 0, nullptr);
    std::ostringstream out;
    TSiteReport(list_, pages, texts_, names_, false).PrintRow(out, 0);
    return out.str();
  }

  TCheckRecords records_{""};
  TFileList list_{CheckerDataTree(), records_};
  TTextPool texts_;
  TDisplayNames names_;
};

TEST_F(SiteReportTest, MergesLinkMessagesAmongSyntaxMessagesByPosition) {
  EXPECT_EQ(PrintText({{1001, 5}, {1002, 10}, {1003, 10}, {1004, 20}},
                      {{2701, 0}, {2702, 10}, {2703, 30}}),
            "/site/page.html:1:1: 2701 l\n"
            "/site/page.html:1:1: 1001 s\n"
            "/site/page.html:1:1: 1002 s\n"
            "/site/page.html:1:1: 1003 s\n"
            "/site/page.html:1:1: 2702 l\n"
            "/site/page.html:1:1: 1004 s\n"
            "/site/page.html:1:1: 2703 l\n");
}

TEST_F(SiteReportTest, DropsLinkMessagesPastTheRoomOfOneList) {
  std::vector<std::pair<int32_t, int32_t>> syntax;
  for (int32_t i = 0; i < THErrors::kMaxCount - 1; ++i) syntax.push_back({1001, i + 1});
  const std::string text = PrintText(syntax, {{2701, 5}, {2702, 0}});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), THErrors::kMaxCount);
  // The list holds the link messages by position: the one at 0 is first.
  EXPECT_TRUE(text.starts_with("/site/page.html:1:1: 2702 l\n")) << text.substr(0, 80);
  EXPECT_EQ(text.find("2701"), std::string::npos);
}

}  // namespace
}  // namespace tarvel
