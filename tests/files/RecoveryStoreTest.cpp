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
  const TFileIdentity base{2049, 1234567, {1700000000123456789, 42}};
  store.Keep("/site/b.html", {}, "first\r\n");
  store.Keep("/site/b.html", base, "second\r\nline\r\n");
  store.Keep(odd, {}, "");
  WriteFileBytes(folder.Path() + "/tarvel.ini", "[Version]\n");
  WriteFileBytes(folder.Path() + "/recover-0123456789abcdef.txt", "not a recovery file");
  const std::vector<TRecoveredText> kept = store.List();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].FileName, "/site/b.html");
  EXPECT_EQ(kept[0].Text, "second\r\nline\r\n");
  EXPECT_EQ(kept[0].Base, base);
  EXPECT_EQ(kept[1].Base, TFileIdentity());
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
