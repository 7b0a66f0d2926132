#include "files/ListFilesUp.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace tarvel {
namespace {

using Paths = std::vector<std::string>;

class ListFilesTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  std::string Path(const std::string& name) const { return temp_.Path() + "/" + name; }
  // Returns void because the ASSERT macros of GoogleTest leave the function with a bare return.
  // Parents must be made before their subfolders.
  void Folder(const std::string& name) const { ASSERT_EQ(::mkdir(Path(name).c_str(), 0700), 0); }
  void File(const std::string& name) const { WriteFileBytes(Path(name), "x"); }
  // The arguments are in the order of symlink(): first what the link points to, then its own name.
  // The target need not exist.
  void Link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0);
  }

  Paths List(bool recurse, bool markFolders) const {
    Paths list;
    ListFiles(temp_.Path(), list, recurse, markFolders, true);
    return list;
  }

  // The listing with the temporary folder's path left off.
  Paths Relative(const Paths& list) const {
    // The extra 1 removes the slash after the folder's path.
    Paths names;
    for (const std::string& path : list) names.push_back(path.substr(temp_.Path().size() + 1));
    return names;
  }
};

// Whether the contents of every folder entry follow it in one run: true for
// a pre-order listing.
bool IsPreOrder(const Paths& list) {
  // Needs a list made with folder marks, since entries without a final slash are passed over. In
  // {"a/", "c/", "a/x"} the run of "a/" ends at once, and "a/x" beyond it makes the result false.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].ends_with('/')) continue;
    size_t end = i + 1;
    while (end < list.size() && list[end].starts_with(list[i])) ++end;
    for (size_t j = 0; j < list.size(); ++j) {
      if ((j < i || j >= end) && list[j].starts_with(list[i])) return false;
    }
  }
  return true;
}

TEST_F(ListFilesTest, ListsNestedFoldersInPreOrder) {
  Folder("a");
  Folder("a/b");
  File("a/b/deep.html");
  File("a/mid.txt");
  Folder("c");
  File("top.html");
  File(".hidden");
  File(".top.html.tarvel-123-0");  // what a save killed half-way leaves

  const Paths marked = List(true, true);
  EXPECT_TRUE(IsPreOrder(marked));
  Paths sorted = Relative(marked);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted,
            (Paths{".hidden", "a/", "a/b/", "a/b/deep.html", "a/mid.txt", "c/", "top.html"}));

  // Without marks the entries are the same, the folders without "/".
  Paths unmarked = Relative(List(true, false));
  std::sort(unmarked.begin(), unmarked.end());
  EXPECT_EQ(unmarked,
            (Paths{".hidden", "a", "a/b", "a/b/deep.html", "a/mid.txt", "c", "top.html"}));

  Paths flat = Relative(List(false, true));
  std::sort(flat.begin(), flat.end());
  EXPECT_EQ(flat, (Paths{".hidden", "a/", "c/", "top.html"}));
}

TEST_F(ListFilesTest, AddsTheSlashToTheFolderAndAppendsUnlessAskedToClear) {
  File("f");
  Paths list{"kept"};
  // A slash already at the end of the folder is not doubled: the entry equals the one built with a
  // single slash.
  ListFiles(temp_.Path() + "/", list, true, true, false);
  EXPECT_EQ(list, (Paths{"kept", Path("f")}));
  ListFiles(temp_.Path(), list, true, true, true);
  EXPECT_EQ(list, (Paths{Path("f")}));
}

TEST_F(ListFilesTest, MissingFolderOrFileGivesNothing) {
  File("f");
  Paths list{"kept"};
  ListFiles(Path("missing"), list, true, true, false);
  // A path that names a file is treated like a missing folder: no entry, no exception, and the old
  // contents stay.
  ListFiles(Path("f"), list, true, true, false);
  EXPECT_EQ(list, (Paths{"kept"}));
}

TEST_F(ListFilesTest, UnreadableFolderIsListedButContributesNothing) {
  Folder("locked");
  File("locked/secret.html");
  File("open.html");
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0), 0);
  std::vector<std::pair<std::string, int>> failures;
  Paths list;
  ListFiles(temp_.Path(), list, true, true, true,
            [&](const std::string& path, int error) { failures.emplace_back(path, error); });
  Paths names = Relative(list);
  std::sort(names.begin(), names.end());
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  EXPECT_EQ(names, (Paths{"locked/", "open.html"}));
  EXPECT_EQ(failures, (std::vector<std::pair<std::string, int>>{{Path("locked/"), EACCES}}));
}

TEST_F(ListFilesTest, SymbolicLinksToFoldersCountAsFoldersAndLoopsEndOnce) {
  Folder("sub");
  File("sub/page.html");
  Link(temp_.Path(), "sub/loop");
  Folder("other");
  File("other/o.txt");
  Link(Path("other"), "alias");
  Link(Path("nowhere"), "broken");

  Paths names = Relative(List(true, true));
  std::sort(names.begin(), names.end());
  // "alias" is no loop: the folder it names is entered by whichever of the
  // two routes comes first, and its file listed once.
  const bool byAlias = std::count(names.begin(), names.end(), "alias/o.txt") == 1;
  EXPECT_EQ(names,
            (Paths{"alias/", byAlias ? "alias/o.txt" : "broken", byAlias ? "broken" : "other/",
                   byAlias ? "other/" : "other/o.txt", "sub/", "sub/loop/", "sub/page.html"}));
}

// Folders that reach each other by several routes are listed once each, so
// that the listing does not grow with the number of routes; links to "/"
// and to the folders above lead back into the listing and are not entered.
TEST_F(ListFilesTest, EveryFolderIsEnteredOnceWhateverTheRoutes) {
  constexpr int kFolders = 6;
  for (int i = 0; i < kFolders; ++i) {
    Folder("f" + std::to_string(i));
    File("f" + std::to_string(i) + "/page.html");
  }
  for (int i = 0; i < kFolders; ++i)
    for (int j = 0; j < kFolders; ++j)
      if (i != j)
        Link(Path("f" + std::to_string(j)), "f" + std::to_string(i) + "/to" + std::to_string(j));
  Link("/", "root");
  Link(temp_.Path() + "/..", "up");
  const Paths names = Relative(List(true, true));
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.ends_with("page.html"); }),
            kFolders);
  // Each folder's entry, its page, and its links to the others.
  EXPECT_EQ(names.size(), static_cast<size_t>(kFolders * (kFolders + 1) + 2));
  EXPECT_TRUE(std::count(names.begin(), names.end(), "root/") == 1);
  EXPECT_TRUE(std::count(names.begin(), names.end(), "up/") == 1);
}

// /proc reaches "/" and itself from every process; it is listed in a moment.
TEST_F(ListFilesTest, ALinkToProcEnds) {
  Link("/proc/self", "self");
  const Paths names = Relative(List(true, true));
  EXPECT_TRUE(std::count(names.begin(), names.end(), "self/") == 1);
  EXPECT_TRUE(std::count(names.begin(), names.end(), "self/root/") == 1);
}

// Each folder that cannot be read and each entry whose path is too long is
// told, with the reason; the rest is listed.
TEST_F(ListFilesTest, FoldersThatCannotBeListedAreTold) {
  File("page.html");
  // Deeper than a path may be: made step by step below an open folder.
  const std::string part(200, 'd');
  int fd = ::open(temp_.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < 25; ++level) {
    ASSERT_EQ(::mkdirat(fd, part.c_str(), 0700), 0);
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  ::close(fd);
  std::vector<std::pair<std::string, int>> failures;
  Paths list;
  ListFiles(temp_.Path(), list, true, true, true,
            [&](const std::string& path, int error) { failures.emplace_back(path, error); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].second, ENAMETOOLONG);
  EXPECT_TRUE(failures[0].first.starts_with(Path(part + "/" + part)));
  EXPECT_NE(std::find(list.begin(), list.end(), Path("page.html")), list.end());
  std::filesystem::remove_all(Path(part));
}

TEST_F(ListFilesTest, KeepsNameBytesAsTheyAre) {
  // The second name is not valid UTF-8, so any conversion of names on the way would change it.
  const std::string names[] = {"with space.html", "latin\xE9\xFF.htm", "\xE6\x97\xA5.txt"};
  for (const std::string& name : names) File(name);
  Paths listed = Relative(List(true, true));
  std::sort(listed.begin(), listed.end());
  Paths expected(std::begin(names), std::end(names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

// Deeper than the handles the process may hold open: each level must be
// closed before the next is entered.
TEST_F(ListFilesTest, DeepTreeIsListedCompletely) {
  constexpr int kDepth = 200;
  std::string name;
  for (int level = 0; level < kDepth; ++level) {
    name += level == 0 ? "d" : "/d";
    Folder(name);
  }
  File(name + "/leaf");

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // Only the soft limit is lowered, which lets the process raise it again. With 64 handles,
  // keeping one open per level would fail long before level 200.
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const Paths list = List(true, true);
  // Restored before the results are checked, so a failure below does not leave later tests with
  // the low limit.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  ASSERT_EQ(list.size(), static_cast<size_t>(kDepth + 1));
  // In a single chain pre-order leaves the file for last, after its 200 folders.
  EXPECT_EQ(list.back(), Path(name + "/leaf"));
}

}  // namespace
}  // namespace tarvel
