#include "files/PageCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "CheckerTestSupport.h"
#include "files/MessageCatalogue.h"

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

// A capture keeps only the links that the page record does not and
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

// A page's syntax messages, captured, and its link messages, kept by its
// page record, merge as one list would hold them: by position, a link
// message after the syntax messages at its position, and no more than a
// list takes.
class PageCaptureMergeTest : public testing::Test {
 protected:
  // "s" or "l" and the position of each merged message, given the positions
  // of the syntax messages and of the link messages.
  std::vector<std::pair<std::string, int32_t>> Merged(const std::vector<int32_t>& syntax,
                                                      const std::vector<int32_t>& links) {
    TPageCapture capture;
    const auto row = static_cast<uint16_t>(MessageIndex(*MessageByKey("lt-in-text")));
    for (const int32_t position : syntax)
      capture.messages.push_back({position, 0, texts_.Intern("s"), row});
    THErrors linkMessages;
    for (const int32_t position : links)
      linkMessages.Add(*MessageByKey("link-target-missing"), "l", position, 0, nullptr);
    std::vector<std::pair<std::string, int32_t>> merged;
    for (const TReportedMessage& message : capture.Merge(&linkMessages, texts_)) {
      EXPECT_EQ(message.def->key, message.text == "s" ? "lt-in-text" : "link-target-missing");
      // Copied: the link texts live in `linkMessages`, gone on return.
      merged.emplace_back(std::string(message.text), message.position);
    }
    return merged;
  }

  TTextPool texts_;
};

TEST_F(PageCaptureMergeTest, MergesLinkMessagesAmongSyntaxMessagesByPosition) {
  EXPECT_EQ(Merged({5, 10, 10, 20}, {0, 10, 30}),
            (std::vector<std::pair<std::string, int32_t>>{
                {"l", 0}, {"s", 5}, {"s", 10}, {"s", 10}, {"l", 10}, {"s", 20}, {"l", 30}}));
}

TEST_F(PageCaptureMergeTest, DropsLinkMessagesPastTheRoomOfOneList) {
  std::vector<int32_t> syntax;
  for (int32_t i = 0; i < THErrors::kMaxCount - 1; ++i) syntax.push_back(i + 1);
  const auto merged = Merged(syntax, {5, 0});
  ASSERT_EQ(merged.size(), static_cast<size_t>(THErrors::kMaxCount));
  // The list holds the link messages by position: the one at 0 is first.
  EXPECT_EQ(merged.front(), (std::pair<std::string, int32_t>{"l", 0}));
  EXPECT_EQ(std::count(merged.begin(), merged.end(), std::pair<std::string, int32_t>{"l", 5}), 0);
}

}  // namespace
}  // namespace tarvel
