#include "files/RecoveryStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace tarvel {
namespace {

TEST(RecoveryStore, KeepsReplacesListsAndForgetsTexts) {
  TestFolder folder;
  const TRecoveryStore store(folder.Path());
  const std::string odd = "/site/新しい\nページ.html";  // a line break in a name
  store.Keep("/site/b.html", "first\r\n");
  store.Keep("/site/b.html", "second\r\nline\r\n");
  store.Keep(odd, "");
  WriteFileBytes(folder.Path() + "/tarvel.ini", "[Version]\n");
  WriteFileBytes(folder.Path() + "/recover-0123456789abcdef.txt", "not a recovery file");
  const std::vector<TRecoveredText> kept = store.List();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].FileName, "/site/b.html");
  EXPECT_EQ(kept[0].Text, "second\r\nline\r\n");
  EXPECT_EQ(kept[1].FileName, odd);
  EXPECT_EQ(kept[1].Text, "");

  store.Forget("/site/b.html");
  store.Forget("/site/never-kept.html");
  ASSERT_EQ(store.List().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(store.PathOf("/site/b.html")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/tarvel.ini"));
}

}  // namespace
}  // namespace tarvel
