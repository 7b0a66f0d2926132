#include "parse/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace tarvel {
namespace {

TEST(TemporaryFiles, NamesFitAndAreRecognised) {
  std::string longest;
  for (int i = 0; i < 85; ++i) longest += "あ";  // 255 bytes, the longest name
  for (const std::string& base : {std::string("page.html"), std::string(".hidden"), longest}) {
    const std::string name = TemporaryName(base, 4294967295L, 4294967295u);
    EXPECT_LE(name.size(), static_cast<size_t>(NAME_MAX)) << base;
    EXPECT_TRUE(IsTemporaryName(name)) << name;
  }
  // A shortened name never ends inside a character.
  const std::string cut = TemporaryName(longest, 1, 1);
  EXPECT_EQ(cut.substr(1, cut.find(".tarvel-") - 1).size() % 3, 0u);

  for (const char* name : {"page.html", ".page.html", ".page.tarvel-", ".page.tarvel-12",
                           ".page.tarvel-12-", ".page.tarvel-x-1", "page.tarvel-1-2",
                           ".tarvel-1-2", ".page.tarvel-1-2.bak"})
    EXPECT_FALSE(IsTemporaryName(name)) << name;
}

// Only temporaries whose writer is gone, or that are a day old, go; live
// ones, look-alikes that are folders and every other file stay.
TEST(TemporaryFiles, RemovesOnlyStaleTemporaries) {
  TestFolder folder;
  const auto path = [&folder](const std::string& name) { return folder.Path() + "/" + name; };
  const std::string gone = TemporaryName("tarvel.ini", 999999999, 1);
  const std::string live = TemporaryName("tarvel.ini", ::getppid(), 2);
  const std::string old = TemporaryName("tarvel.lst", ::getppid(), 3);
  for (const std::string& name : {gone, live, old, std::string("tarvel.ini")})
    WriteFileBytes(path(name), "x");
  SetLastWrite(path(old), ::time(nullptr) - 2 * 24 * 60 * 60);
  const std::string folderLike = TemporaryName("site", 999999999, 4);
  std::filesystem::create_directory(path(folderLike));
  RemoveStaleTemporaries(folder.Path());
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{folderLike, live, "tarvel.ini"}));
}

}  // namespace
}  // namespace tarvel
