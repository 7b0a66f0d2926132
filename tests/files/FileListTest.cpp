#include "files/FileList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "defs/TextResources.h"
#include "files/CheckRecords.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "files/ListFilesUp.h"

#include "StandInEditor.h"
#include "TestSupport.h"

namespace tarvel {
namespace {

using Paths = std::vector<std::string>;

const TDataNode& Settings() {
  // Built at the first call and never freed, so the tree outlives every list that refers to it.
  static const TDataNode* tree = InitSettingsTree().release();
  return *tree;
}

class FileListTest : public ::testing::Test {
 protected:
  FileListTest() {
    list_.OnStatus = [this](const std::string& text) { statuses_.push_back(text); };
    list_.OnRowsReset = [this] { ++resets_; };
  }

  std::string Path(const std::string& name) const { return temp_.Path() + "/" + name; }

  std::string File(const std::string& name, std::string_view bytes = "text\n") const {
    WriteFileBytes(Path(name), bytes);
    return Path(name);
  }

  // The rows' paths, in row order.
  Paths RowPaths() const {
    Paths paths;
    for (int32_t i = 0; i < list_.Count(); ++i) paths.push_back(list_.Rows(i).Record->FileName);
    return paths;
  }

  // Adds a failure and returns -1 for a path without a row, so the caller must not use the result
  // as an index unchecked.
  int32_t RowOf(const std::string& path) const {
    for (int32_t i = 0; i < list_.Count(); ++i) {
      if (list_.Rows(i).Record->FileName == path) return i;
    }
    ADD_FAILURE() << path << " is not listed";
    return -1;
  }

  // The path must be listed, since FindFile gives null otherwise. A record that is not a text file
  // makes the cast throw.
  static THTextFile& TextRecord(const TFileList& list, const std::string& path) {
    return dynamic_cast<THTextFile&>(*list.FindFile(path));
  }

  // The static cast holds because the editors in these tests all come from this factory.
  static StandInTextEditor& Edit(const TFileList& list, const std::string& path) {
    return static_cast<StandInTextEditor&>(
        TextRecord(list, path).OpenEditor([] { return std::make_unique<StandInTextEditor>(); }));
  }

  // Changes the text of `path` and closes its editor, leaving it unsaved.
  static void Change(const TFileList& list, const std::string& path) {
    Edit(list, path).Type("changed");
    TextRecord(list, path).CloseEditor();
  }

  // Declaration order matters: records_ calls Path(), which reads temp_, and list_ is built on
  // records_.
  TestFolder temp_;
  TCheckRecords records_{Path("records.lst")};
  TFileList list_{Settings(), records_};
  Paths statuses_;
  int resets_ = 0;
};

TEST_F(FileListTest, AddsTheFilesOfAFolderListingByKindFolderAndName) {
  ASSERT_EQ(::mkdir(Path("site").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Path("site/sub").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Path("site/sub/deep").c_str(), 0700), 0);
  const Paths files = {File("site/index.html"), File("site/sub/INDEX.HTM"),
                       File("site/notes.txt"),  File("site/sub/deep/pic.png"),
                       File("site/README"),     File("site/data.xyz"),
                       File("site/x.bak")};
  Paths listing;
  ListFiles(Path("site"), listing, true, true, true);
  // The listing also holds the folders sub and deep: 7 files + 2 = 9 entries.
  ASSERT_EQ(listing.size(), files.size() + 2);

  list_.AddFileList(listing);
  // Kind comes first: HTML, text, image, unknown. Folder and name decide within a kind, so README
  // precedes data.xyz, capitals sorting first. x.bak gets no row.
  EXPECT_EQ(RowPaths(),
            (Paths{Path("site/index.html"), Path("site/sub/INDEX.HTM"), Path("site/notes.txt"),
                   Path("site/sub/deep/pic.png"), Path("site/README"), Path("site/data.xyz")}));
  const struct {
    THFileKind kind;
    int32_t icon;
    std::string_view kindText;
  } expected[] = {{fkHTML, riHTML, "HTML"},   {fkHTML, riHTML, "HTML"},
                  {fkText, riText, "Text"},   {fkImage, riImage, "image"},
                  {fkUnknown, riUnknown, ""}, {fkUnknown, riUnknown, ""}};
  for (int32_t i = 0; i < list_.Count(); ++i) {
    const TFileListRow& row = list_.Rows(i);
    SCOPED_TRACE(row.Record->FileName);
    EXPECT_EQ(row.Record->Kind(), expected[i].kind);
    EXPECT_EQ(row.Icon, expected[i].icon);
    EXPECT_EQ(KindText(row.Record->Kind()), expected[i].kindText);
    EXPECT_EQ(row.StateIcon, siNone);
    EXPECT_EQ(list_.FindFile(row.Record->FileName), row.Record.get());
  }
  EXPECT_FALSE(list_.ListWasEmpty);
  EXPECT_EQ(resets_, 1);
  // Two texts around the reading of the records, one for each of the 9 entries, and the closing
  // sum make 12. Entries that add no row, such as folders, are counted in the progress as well.
  ASSERT_EQ(statuses_.size(), 2 + listing.size() + 1);
  EXPECT_EQ(statuses_[0], FilesText::LoadingRecords);
  EXPECT_EQ(statuses_[1], "");
  EXPECT_EQ(statuses_[2], "ファイルを追加中 : 1 / 9");
  EXPECT_EQ(statuses_[10], "ファイルを追加中 : 9 / 9");
  EXPECT_EQ(statuses_.back(), "6個のファイルを追加（合計6個）。");

  // The same listing again, and the excluded file alone: nothing new, and
  // the records are not read a second time.
  statuses_.clear();
  list_.AddFileList(listing);
  list_.AddFileList({Path("site/x.bak")});
  EXPECT_EQ(list_.Count(), 6);
  EXPECT_EQ(list_.FindFile(Path("site/x.bak")), nullptr);
  // The first call gives 9 progress texts and a sum, the second 1 and a sum: 12 in all. Index 9 is
  // therefore the first call's sum.
  EXPECT_EQ(statuses_.size(), listing.size() + 3);  // no status of loading records
  EXPECT_EQ(statuses_[9], "0個のファイルを追加（合計6個）。");
  EXPECT_EQ(statuses_.back(), "0個のファイルを追加（合計6個）。");
}

TEST_F(FileListTest, ClassifiesByTheExtensionOfTheFileName) {
  list_.Exts.HTML = {"htm", "", "html"};  // an empty entry takes names without extension
  list_.Exts.Image = {"PNG"};
  const struct {
    std::string path;
    // Only the last dot of the last path part counts: a.tar.gz has the extension gz, the dot in
    // /s.txt/ is ignored, and .htaccess is all extension. A trailing dot gives an empty extension.
    // Letter case does not matter.
    THFileKind kind;  // 0: not added
  } cases[] = {
      {"/s/Page.HtMl", fkHTML},   {"/s/README", fkHTML},       {"/s/trailing.", fkHTML},
      {"/s.txt/name", fkHTML},    {"/s/pic.png", fkImage},     {"/s/STYLE.CSS", fkText},
      {"/s/a.tar.gz", fkUnknown}, {"/s/.htaccess", fkUnknown}, {"/s/old.BAK", THFileKind(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(list_.AddOneFile(c.path), c.kind != 0);
    const THFile* record = list_.FindFile(c.path);
    if (c.kind == 0) {
      EXPECT_EQ(record, nullptr);
    } else {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->Kind(), c.kind);
    }
    // An excluded file is remembered too, although it has no record, so a second attempt is turned
    // away like any duplicate.
    EXPECT_TRUE(list_.ListedPaths.contains(c.path));
    EXPECT_FALSE(list_.AddOneFile(c.path)) << "added twice";
  }
  // A path ending in a slash is refused without being remembered.
  EXPECT_FALSE(list_.AddOneFile("/s/folder/"));
  EXPECT_FALSE(list_.ListedPaths.contains("/s/folder/"));
  EXPECT_EQ(resets_, 0) << "AddOneFile does not sort";
}

TEST_F(FileListTest, OneRowPerPathWithLetterCaseCountingAndUpperCaseFirst) {
  list_.AddFileList({"/s/a.html", "/s/B.html", "/s/a.html", "/s/A.html", "/s/B.html"});
  // Names compare by character code: A is 65, B is 66 and a is 97, so a.html comes last and is a
  // different file from A.html.
  EXPECT_EQ(RowPaths(), (Paths{"/s/A.html", "/s/B.html", "/s/a.html"}));
  EXPECT_EQ(statuses_.back(), "3個のファイルを追加（合計3個）。");
}

TEST_F(FileListTest, RestoresAnHtmlPageFromTheRecordsReadAtTheFirstAddition) {
  const std::string page = File("page.html");
  list_.AddFileList({page});
  // Stores a level 2 result under the file's present age, so that it belongs to the page as it is
  // on disk.
  list_.Rows(0).Html()->RestoreResults("Title", {"top"}, {}, 2, THFile(page).CurrentAge());
  records_.Write(list_, 1000);

  // list_ has read its records already and would not read them again, so a fresh pair of objects
  // opens the same file.
  TCheckRecords records(records_.FileName());
  TFileList list(Settings(), records);
  list.AddFileList({page});
  const TFileListRow& row = list.Rows(0);
  EXPECT_EQ(row.StateIcon, siRestored);
  EXPECT_EQ(row.Icon, riLevel2);
  EXPECT_EQ(row.Title, "Title");
  EXPECT_TRUE(row.Html()->HasAnchor("top"));
}

TEST_F(FileListTest, RemovesTheSelectedRowsAndForgetsTheirPaths) {
  list_.AddFileList({"/s/a.html", "/s/b.png", "/s/c", "/s/d.txt", "/s/e.txt"});
  resets_ = 0;
  // Sorted, the rows are a.html, d.txt, e.txt, b.png and c, so 4, 0 and 2 are c, a.html and e.txt.
  // The repeated 4 must not remove a second row, and 9 and -1 match no row.
  list_.RemoveFiles({4, 0, 2, 4, 9, -1}, [](const std::string&) {
    ADD_FAILURE() << "nothing to ask";
    return TRemoveAnswer::Cancel;
  });
  EXPECT_EQ(RowPaths(), (Paths{"/s/d.txt", "/s/b.png"}));
  EXPECT_EQ(resets_, 1);
  for (const char* gone : {"/s/a.html", "/s/e.txt", "/s/c"}) {
    EXPECT_EQ(list_.FindFile(gone), nullptr) << gone;
    EXPECT_FALSE(list_.ListedPaths.contains(gone)) << gone;
  }
  EXPECT_NE(list_.FindFile("/s/d.txt"), nullptr);

  // Works only if removal also cleared the path from ListedPaths; otherwise it would be turned
  // away as a duplicate.
  list_.AddFileList({"/s/c"});
  EXPECT_NE(list_.FindFile("/s/c"), nullptr) << "a removed path can be added again";
}

TEST_F(FileListTest, KeepsRowsOpenInAnEditorWithoutAsking) {
  const std::string open = File("open.txt");
  const std::string plain = File("plain.html");
  list_.AddFileList({open, plain});
  // The editor stays open here, and that alone keeps the row: the unsaved text leads to no
  // question.
  Edit(list_, open).Type("unsaved");
  resets_ = 0;
  list_.RemoveFiles({0, 1}, [](const std::string&) {
    ADD_FAILURE() << "nothing to ask";
    return TRemoveAnswer::Cancel;
  });
  EXPECT_EQ(RowPaths(), Paths{open});
  EXPECT_EQ(resets_, 1);

  resets_ = 0;
  // The empty callback is never called, because a row open in an editor is passed over before any
  // question.
  list_.RemoveFiles({0}, {});
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_EQ(resets_, 0) << "nothing removed, nothing to redraw";
}

TEST_F(FileListTest, AsksBeforeRemovingUnsavedRowsFromTheLastOne) {
  const struct {
    std::vector<TRemoveAnswer> answers;  // for d, c, b, a
    Paths kept;
  } cases[] = {
      {{TRemoveAnswer::No, TRemoveAnswer::Yes, TRemoveAnswer::No, TRemoveAnswer::Yes},
       {"b.txt", "d.txt"}},
      {{TRemoveAnswer::Yes, TRemoveAnswer::Cancel}, {"a.txt", "b.txt", "c.txt"}},
      {{TRemoveAnswer::No, TRemoveAnswer::All}, {"d.txt"}},
  };
  Paths paths;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) paths.push_back(File(name));
  for (const auto& c : cases) {
    // Each case needs its own list, since the one before has removed rows.
    TFileList list(Settings(), records_);
    list.AddFileList(paths);
    // Closing the editor matters: a row still open would be kept without a question.
    for (const std::string& path : paths) Change(list, path);

    Paths questions;
    list.RemoveFiles({0, 1, 2, 3}, [&](const std::string& question) {
      questions.push_back(question);
      // One question too many makes at() throw, so the test fails instead of reading past the
      // answers.
      return c.answers.at(questions.size() - 1);
    });
    EXPECT_EQ(questions.size(), c.answers.size());
    EXPECT_EQ(questions.front(), "未保存のファイルですが除外しますか？\r\n" + paths[3]);
    Paths kept;
    for (int32_t i = 0; i < list.Count(); ++i) kept.emplace_back(list.Rows(i).Record->Name());
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace tarvel
