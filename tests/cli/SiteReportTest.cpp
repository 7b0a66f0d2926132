#include "cli/SiteReport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CheckerTestSupport.h"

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

}  // namespace
}  // namespace tarvel
