#include "files/HFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "TestSupport.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

// Keeps empty pieces, so n line breaks give n + 1 lines: "a\nb\n" becomes "a", "b" and "". Empty
// text gives one empty line. lineBreak must not be empty, because the search position moves on
// only by its length.
std::vector<std::string> SplitLines(std::string_view text, std::string_view lineBreak) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t found = text.find(lineBreak); found != std::string_view::npos;
       found = text.find(lineBreak, at)) {
    lines.emplace_back(text.substr(at, found - at));
    at = found + lineBreak.size();
  }
  // What follows the last break is added even when empty; that final empty element lets JoinLines
  // restore a trailing break.
  lines.emplace_back(text.substr(at));
  return lines;
}

// Reverses SplitLines for the same lineBreak. Breaks go between elements only, so text that should
// end in a break needs an empty last element.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineBreak) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += lineBreak;
    text += lines[i];
  }
  return text;
}

// The editor control as the records see it: line breaks made CR LF on
// setting, a modified flag that only the user (Type) and the record change.
class StandInEditor : public TTextEditor {
 public:
  // Counts itself in and, in the destructor, out again. The counter is held by reference and so
  // must outlive the editor; the fixture owns it.
  explicit StandInEditor(int& alive) : alive_(alive) { ++alive_; }
  ~StandInEditor() override { --alive_; }

  // Leaves the modified flag alone, so a test can tell text put in by the record from text typed
  // by the user.
  void SetText(std::string_view text) override { text_ = ConvertLineBreak(text, lbCRLF); }
  std::string GetText() const override { return text_; }
  bool Modified() const override { return modified_; }
  void SetModified(bool modified) override { modified_ = modified; }

  // Stores the text as given, without converting line breaks, so callers pass CR LF themselves.
  void Type(std::string text) {
    text_ = std::move(text);
    modified_ = true;
  }

 private:
  int& alive_;
  std::string text_;
  bool modified_ = false;
};

// Each test works in a folder of its own, removed afterwards.
class HFileTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  void SetUp() override {
    folder_ = temp_.Path();
  }

  // Runs after the locals of the test body are destroyed, so the count covers editors freed by
  // CloseEditor as well as those a record frees when it goes away.
  void TearDown() override {
    EXPECT_EQ(editorsAlive_, 0) << "an editor was not freed";
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // Replaces a file of that name, and writes in binary mode so that the bytes land unchanged. The
  // stream closes on return, so the caller can open the complete file at once.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Identifies the file behind a path: a file put in place of another has a different inode even
  // with equal contents. The check is EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
  }

  // The factory captures the fixture for its counter and must not be called after the fixture is
  // gone.
  TTextEditorFactory Factory() {
    return [this] { return std::make_unique<StandInEditor>(editorsAlive_); };
  }

  // The cast holds because the editors come from Factory(). If an editor is already open,
  // OpenEditor returns that one, so repeated calls give the same object until CloseEditor.
  StandInEditor& Edit(THTextFile& file) {
    return static_cast<StandInEditor&>(file.OpenEditor(Factory()));
  }

  // Opens an editor, types `text` into it and saves.
  void TypeAndSave(THTextFile& file, std::string text) {
    Edit(file).Type(std::move(text));
    file.Save();
  }

  std::string folder_;
  int editorsAlive_ = 0;
};

// Needs no folder on disk, since kind, name and folder are answered from the path alone.
TEST(HFileRecord, KindsNamesAndFolders) {
  EXPECT_EQ(THFile("/a/b").Kind(), fkUnknown);
  EXPECT_EQ(THTextFile("/a/b.txt").Kind(), fkText);
  EXPECT_EQ(THImageFile("/a/b.png").Kind(), fkImage);
  // Pins the numeric values, so that reordering the enumeration fails here.
  EXPECT_EQ(static_cast<int>(fkHTML), 1);
  EXPECT_EQ(static_cast<int>(fkUnknown), 4);

  // The folder keeps its trailing slash, so folder followed by name gives the original path in
  // these rows; a path ending in a slash has an empty name, a bare name an empty folder.
  const struct {
    std::string_view fileName, name, folder;
  } cases[] = {
      {"/site/docs/page.html", "page.html", "/site/docs/"},
      {"/page.html", "page.html", "/"},
      {"page.html", "page.html", ""},
      {"/site/docs/", "", "/site/docs/"},
      {"/site/日本語.html", "日本語.html", "/site/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    const THFile file{std::string(c.fileName)};
    EXPECT_EQ(file.Name(), c.name);
    EXPECT_EQ(file.Folder(), c.folder);
  }
}

TEST_F(HFileTest, CurrentAgeIsTheLastWriteTimeInNanosecondsAndTheSize) {
  const struct {
    time_t seconds;
    long nanoseconds;
    int64_t time;
  } cases[] = {
      {1700000000, 123456789, 1700000000123456789},
      {1700000000, 123456790, 1700000000123456790},
      {-2, 500000000, -1500000000},  // before 1970
      {10000000000, 0, 0},           // after 2262: more than the count holds
  };
  const std::string path = Write("page.html", "12345");
  const THFile file(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s " << c.nanoseconds << " ns");
    SetLastWrite(path, c.seconds, c.nanoseconds);
    EXPECT_EQ(file.CurrentAge(), (TFileStamp{c.time, 5}));
  }
  EXPECT_EQ(THFile(Path("missing.html")).CurrentAge(), (TFileStamp{-1, -1}));
}

// What another program does to the file after it was read: writing it,
// putting another file or a symbolic link in its place, deleting it.
TEST_F(HFileTest, DiskChangeTellsEveryChangeSinceTheRead) {
  const std::string path = Write("page.html", "<p>x</p>\n");
  Write("other.html", "<p>x</p>\n");
  SetLastWrite(path, 1000000000);
  SetLastWrite(Path("other.html"), 1000000000);
  THTextFile file(path);
  EXPECT_EQ(file.DiskChange(), TDiskChange::Unchanged);  // never read
  file.Load();
  EXPECT_EQ(file.DiskChange(), TDiskChange::Unchanged);
  SetLastWrite(path, 1000000000, 1);
  EXPECT_EQ(file.DiskChange(), TDiskChange::Changed);
  file.Reload();
  EXPECT_EQ(file.DiskChange(), TDiskChange::Unchanged);
  // The same stamp and size, but another file: a link to it, then a copy.
  ASSERT_EQ(::rename(path.c_str(), Path("moved.html").c_str()), 0);
  ASSERT_EQ(::symlink("other.html", path.c_str()), 0);
  SetLastWrite(Path("other.html"), 1000000000, 1);
  EXPECT_EQ(file.DiskChange(), TDiskChange::Changed);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(file.DiskChange(), TDiskChange::Vanished);
  ASSERT_EQ(::rename(Path("moved.html").c_str(), path.c_str()), 0);
  EXPECT_EQ(file.DiskChange(), TDiskChange::Unchanged);
  TypeAndSave(file, "y");
  EXPECT_EQ(file.DiskChange(), TDiskChange::Unchanged);  // its own save
}

// Reloading puts the file's text into the open editor and drops the
// changes; a file that cannot be read leaves the editor's text.
TEST_F(HFileTest, ReloadReplacesTheEditorsTextOrKeepsIt) {
  const std::string path = Write("page.html", "old\n");
  THTextFile file(path);
  TTextEditor& editor = file.OpenEditor(Factory());
  editor.SetText("typed\r\n");
  editor.SetModified(true);
  Write("page.html", "new\n");
  file.Reload();
  EXPECT_EQ(editor.GetText(), "new\r\n");
  EXPECT_FALSE(file.IsModified());
  EXPECT_EQ(file.State(), THTextFileState::Editing);

  editor.SetText("typed again\r\n");
  editor.SetModified(true);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_THROW(file.Reload(), E_THFile_FileNotExist);
  EXPECT_EQ(editor.GetText(), "typed again\r\n");
  EXPECT_TRUE(file.IsModified());
  file.CloseEditor();
}

TEST_F(HFileTest, LoadedAgeIsTheStampOfTheBytesLastReadOrWritten) {
  const std::string path = Write("page.html", "<p>x</p>\n");
  THTextFile file(path);
  EXPECT_EQ(file.LoadedAge(), TFileStamp());
  SetLastWrite(path, 1000000000, 7);
  file.Load();
  const TFileStamp read{1000000000000000007, 9};
  EXPECT_EQ(file.LoadedAge(), read);
  SetLastWrite(path, 1300000000);
  EXPECT_EQ(file.LoadedAge(), read);  // changed on disk since
  TypeAndSave(file, "y");
  EXPECT_EQ(file.LoadedAge().Size, 1);
  EXPECT_EQ(file.LoadedAge(), file.CurrentAge());
}

TEST_F(HFileTest, LoadDecidesCodeAndLineBreakAndMakesTheEditingForm) {
  const struct {
    std::string_view bytes;
    TCharCode code;
    TLineBreakKind lineBreak;
    std::string_view text;
    bool roundTrip;
  } cases[] = {
      {"", ccNone, lbNone, "", true},
      {"<p>a</p>\n<p>b</p>\n", ccNone, lbLF, "<p>a</p>\r\n<p>b</p>\r\n", true},
      {"\x93\xFA\x96\x7B\n\\\r", ccSJIS, lbLF, "日本\r\n\\\r\n", false},  // mixed breaks
      {"\xC6\xFC\xCB\xDC\r\xA4\xA2", ccEUC, lbCR, "日本\r\nあ", true},
      {"\x1B$BF|K\\\x1B(J\r\n", ccJIS, lbCRLF, "日本\r\n", true},
      {"\x1B$@F|K\\\x1B(J\r\n", ccJIS, lbCRLF, "日本\r\n", false},  // ESC $ @
      {"\x1B$BF|K\\\x1B(B\r\n", ccJIS, lbCRLF, "日本\r\n", true},  // ESC ( B
      {"\x1B$BF|K\\", ccJIS, lbNone, "日本", false},                // no closing escape
      {"\xEF\xBB\xBF日本\n", ccUTF8, lbLF, "日本\r\n", true},
      {"\xEF\xBB\xBF\x93\xFA", ccUTF8, lbNone, "\uFFFD\uFFFD", false},
      {"日本", ccUTF8, lbNone, "日本", true},
      {"\x82\xA0\x80", ccSJIS, lbNone, "あ\uFFFD", false},
      {"\x87\x90", ccSJIS, lbNone, "≒", false},  // comes back as 0x81E0
      // Bytes no code reads, cut off or 0x00 after the binary pre-scan, read
      // as U+FFFD.
      {"\x82\xA0"
       "a\0"sv,
       ccSJIS, lbNone, "あa\uFFFD", false},
      {"<p>\x82\xA0\x82", ccSJIS, lbNone, "<p>あ\uFFFD", false},
      {"\xC6\xFC\xA4", ccEUC, lbNone, "日\uFFFD", false},
      {"\x1B$BF|K", ccJIS, lbNone, "日\uFFFD", false},
      {"\x1B$BF|\x1B(", ccJIS, lbNone, "日\uFFFD", false},
      {"\xEF\xBB\xBF\xE6\x97", ccUTF8, lbNone, "\uFFFD", false},
      // ① ㈱ Ⅱ: Windows-31J's row 13 in each code.
      {"<a name=\"\x87\x40\">\x87\x8A\x87\x55\n", ccSJIS, lbLF, "<a name=\"①\">㈱Ⅱ\r\n", true},
      {"<meta charset=euc-jp><a name=\"\xAD\xA1\">\xAD\xEA\xAD\xB6\n", ccEUC, lbLF,
       "<meta charset=euc-jp><a name=\"①\">㈱Ⅱ\r\n", true},
      {"<a name=\"\x1B$B-!\x1B(B\">\x1B$B-j-6\x1B(B\n", ccJIS, lbLF, "<a name=\"①\">㈱Ⅱ\r\n",
       true},
      // A page of EUC-JP kana only, which the byte rules cannot tell from
      // Shift_JIS, read as it declares.
      {"<meta charset=EUC-JP>\xA4\xA2\xA5\xA2\r\n", ccEUC, lbCRLF, "<meta charset=EUC-JP>あア\r\n",
       true},
      // ISO-8859-1, declared or 7-bit text with stray bytes: each byte is
      // the character of its value.
      {"<meta charset=iso-8859-1>caf\xE9\n", ccLatin1, lbLF, "<meta charset=iso-8859-1>café\r\n",
       true},
      {"a&nbsp;\xA0" "b", ccLatin1, lbNone, "a&nbsp;\u00A0b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes));
    THTextFile file(Write("page.html", c.bytes));
    file.Load();
    EXPECT_EQ(file.State(), THTextFileState::Loaded);
    EXPECT_EQ(static_cast<int>(file.CharCode()), static_cast<int>(c.code));
    EXPECT_EQ(static_cast<int>(file.LineBreak()), static_cast<int>(c.lineBreak));
    EXPECT_EQ(file.GetText(), c.text);
    EXPECT_EQ(file.RoundTrip(), c.roundTrip);
    EXPECT_FALSE(file.IsModified());
  }
}

// A save never writes U+FFFD over bytes that could not be read; a U+FFFD the
// file itself holds is text like any other.
TEST_F(HFileTest, ASaveRefusesTheReplacementsOfUnreadableBytes) {
  const std::string path = Write("page.html", "\xEF\xBB\xBF" "a\n日本\x80\n");  // UTF-8 by its mark
  THTextFile file(path);
  StandInEditor& editor = Edit(file);
  editor.Type("a\r\n日本\uFFFD!\r\n");
  try {
    file.Save();
    ADD_FAILURE() << "no E_THFile_SaveFailed";
  } catch (const E_THFile_SaveFailed& e) {
    EXPECT_EQ(e.Line, 2);
  }
  EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" "a\n日本\x80\n");
  editor.Type("a\r\n日本!\r\n");
  file.Save();
  EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" "a\n日本!\n");
  file.CloseEditor();

  const std::string own = Write("own.html", "\uFFFD\n");
  THTextFile ownFile(own);
  TypeAndSave(ownFile, "\uFFFD!\r\n");
  EXPECT_EQ(ReadFileBytes(own), "\uFFFD!\n");
  ownFile.CloseEditor();
}

// The binary pre-scan covers the first 512 bytes only.
TEST_F(HFileTest, AByteZeroAfterThePreScanLoadsAsAReplacement) {
  const std::string ascii600(600, 'a');
  for (const std::string_view start : {"\x82\xA0"sv, ""sv}) {
    SCOPED_TRACE(Escaped(start));
    THTextFile file(Write("page.html", std::string(start) + ascii600 + std::string("\0x"sv)));
    file.Load();
    EXPECT_EQ(file.GetText(), (start.empty() ? "" : "あ") + ascii600 + "\uFFFDx");
    EXPECT_FALSE(file.RoundTrip());
  }
}

// Load finds it out mostly without encoding; a save of the unchanged text
// is what it stands for.
TEST_F(HFileTest, RoundTripTellsWhetherSavingTheTextGivesBackTheBytes) {
  const std::pair<std::string_view, bool> cases[] = {
      {"a\nb\n", true},
      {"a\rb\r", true},
      {"a\r\nb\r\n", true},
      {"no line break", true},
      {"a\nb\r\n", false},  // line breaks of two kinds
      {"a\r\nb\n", false},
      {"a\r\r\n", false},
      {"a\n\r", false},
      {"a\r\n\r", false},
      {"\xEF\xBB\xBF日本\n", true},
      {"\xEF\xBB\xBF日本\r\n\n", false},
      {"\xEF\xBB\xBF\x93\xFA\n", false},  // a byte-order mark before Shift_JIS
      {"\x93\xFA\n\x96\x7B\n", true},
      {"\xB1\xDF\r\n\x93\xFA", true},
      {"\x93\xFA\r\x96\x7B\n", false},
      {"\x93\xFA\n\x87\x90\n", false},  // ≒ comes back as 0x81E0
      {"\xC6\xFC\r\n\x8E\xB1\r\n", true},
      {"\xC6\xFC\r\n\xA9\xA1\r\n", false},  // no character: the save fails
      {"\x1B$BF|\x1B(J\n\x1B$BK\\\x1B(J\n", true},
      {"\x1B$BF|\x1B(B\n\x1B$BK\\\x1B(B~\n", true},  // each file's own return sequence
      {"<meta charset=iso-8859-1>caf\xE9\n", true},
      {"a\xA0" "b\r\n", true},  // 7-bit text with a stray byte
      {"\x1B$BF|\x1B(J\r\n\x1B$BK\\\x1B(J\n", false},
      {"\x1B$BF|\x1B(Ja\x1Bx\n", true},      // an escape kept as text ends in the line break
      {"\x1B$BF|\x1B(\n", false},            // a switch cut by the line break
      {"\x1B$BF|\r\nK\\\x1B(J\r\n", false},  // a run across a line break
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(Escaped(bytes));
    const std::string path = Write("page.html", bytes);
    THTextFile file(path);
    file.Load();
    EXPECT_EQ(file.RoundTrip(), expected);
    bool same = false;
    try {
      TypeAndSave(file, file.GetText());
      same = ReadFileBytes(path) == bytes;
    } catch (const E_THFile_SaveFailed&) {
    }
    EXPECT_EQ(same, expected);
    file.CloseEditor();
  }
}

TEST_F(HFileTest, BadFilesFailWithTheirExceptionAndTryAgainAfterRelease) {
  const struct {
    std::string bytes;
    const std::type_info& type;
    std::string_view message;
  } cases[] = {
      {"\x89PNG\r\n\x1A\n" + std::string("\0\0\0\rIHDR"sv), typeid(E_THFile_BinText),
       "テキストファイルではありません"},
      {std::string(511, 'a') + std::string("\0"sv) + "x", typeid(E_THFile_BinText),
       "テキストファイルではありません"},
      {"\xA4\xA2\xA4\xA4\r\n", typeid(E_THFile_EUC_SJIS), "文字コード判定に失敗"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes.substr(0, 20)));
    const std::string path = Write("bad.html", c.bytes);
    THTextFile file(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        file.GetText();
        ADD_FAILURE() << "no exception";
      } catch (const E_TextEncode& e) {
        EXPECT_EQ(typeid(e), c.type);
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_EQ(file.State(), THTextFileState::Failed);
      EXPECT_EQ(file.GetText(), "");
      file.Save();  // does nothing
      try {
        Edit(file);
        ADD_FAILURE() << "no E_THFile_OpenError";
      } catch (const E_THFile_OpenError& e) {
        EXPECT_STREQ(e.what(), "ファイルを開けません");
      }
      EXPECT_EQ(file.State(), THTextFileState::Failed);
      EXPECT_EQ(file.Editor(), nullptr);
      file.ReleaseText();
      EXPECT_EQ(file.State(), THTextFileState::NotLoaded);
    }
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
  }
}

TEST_F(HFileTest, MissingUnreadableAndVanishedFiles) {
  THTextFile missing(Path("missing.html"));
  try {
    missing.Load();
    ADD_FAILURE() << "no E_THFile_FileNotExist";
  } catch (const E_THFile_FileNotExist& e) {
    EXPECT_STREQ(e.what(), "ファイルが存在しません");
  }
  EXPECT_EQ(missing.State(), THTextFileState::Failed);

  // Links that lead round in a circle exist but cannot be opened; so does a
  // file without read permission for anybody but an administrator.
  ASSERT_EQ(::symlink("b.html", Path("a.html").c_str()), 0);
  ASSERT_EQ(::symlink("a.html", Path("b.html").c_str()), 0);
  THTextFile circle(Path("a.html"));
  try {
    circle.Load();
    ADD_FAILURE() << "no E_THFile_FileIOError";
  } catch (const E_THFile_FileIOError& e) {
    EXPECT_STREQ(e.what(), "ファイルのオープンに失敗");
    EXPECT_EQ(e.Detail, "シンボリックリンクが多すぎます");
  }
  EXPECT_EQ(circle.State(), THTextFileState::Failed);
  // A FIFO is refused at once, naming what it is.
  ASSERT_EQ(::mkfifo(Path("fifo.html").c_str(), 0600), 0);
  THTextFile fifo(Path("fifo.html"));
  try {
    fifo.Load();
    ADD_FAILURE() << "no E_THFile_FileIOError";
  } catch (const E_THFile_FileIOError& e) {
    EXPECT_EQ(e.Detail, "通常のファイルではありません: 名前付きパイプ (FIFO)");
  }
  const std::string unreadable = Write("unreadable.html", "x");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  if (::access(unreadable.c_str(), R_OK) != 0) {
    THTextFile file(unreadable);
    EXPECT_THROW(file.Load(), E_THFile_FileIOError);
  }

  // Read-only pages load; saving them is refused (see the save failures).
  const std::string readOnly = Write("read-only.html", "x\n");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  THTextFile readOnlyFile(readOnly);
  EXPECT_EQ(readOnlyFile.GetText(), "x\r\n");

  // A file that vanishes after its text was released fails on the next use.
  const std::string vanishing = Write("vanishing.html", "x");
  THTextFile file(vanishing);
  EXPECT_EQ(file.GetText(), "x");
  file.ReleaseText();
  ASSERT_EQ(::unlink(vanishing.c_str()), 0);
  EXPECT_THROW(file.GetText(), E_THFile_FileNotExist);
  EXPECT_EQ(file.State(), THTextFileState::Failed);
}

TEST_F(HFileTest, EditorHoldsTheTextWhileOpenAndGivesItBack) {
  const std::string path = Write("page.html", "\x93\xFA\x96\x7B\nline 2\n");
  THTextFile file(path);
  StandInEditor& editor = Edit(file);  // loads on the way
  EXPECT_EQ(file.State(), THTextFileState::Editing);
  EXPECT_EQ(editor.GetText(), "日本\r\nline 2\r\n");
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(&Edit(file), &editor);
  EXPECT_EQ(editorsAlive_, 1);

  editor.Type("日本語\r\nline 2\r\n");
  EXPECT_EQ(file.GetText(), "日本語\r\nline 2\r\n");
  EXPECT_TRUE(file.IsModified());
  file.ReleaseText();  // refused: changes and an editor
  EXPECT_EQ(file.State(), THTextFileState::Editing);

  file.CloseEditor();
  EXPECT_EQ(editorsAlive_, 0);
  EXPECT_EQ(file.Editor(), nullptr);
  EXPECT_EQ(file.State(), THTextFileState::Loaded);
  EXPECT_TRUE(file.IsModified());
  EXPECT_EQ(file.GetText(), "日本語\r\nline 2\r\n");
  file.ReleaseText();  // refused: changes
  EXPECT_EQ(file.State(), THTextFileState::Loaded);
  file.CloseEditor();  // nothing without an editor

  // The closed record saves, and its text stays in the editing form.
  file.Save();
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\x8C\xEA\nline 2\n");
  EXPECT_FALSE(file.IsModified());
  EXPECT_EQ(file.GetText(), "日本語\r\nline 2\r\n");

  // A reopened editor takes the record's modified flag; saving clears both.
  StandInEditor& again = Edit(file);
  again.Type("x");
  file.CloseEditor();
  StandInEditor& third = Edit(file);
  EXPECT_TRUE(third.Modified());
  file.Save();
  EXPECT_FALSE(third.Modified());
  EXPECT_FALSE(file.IsModified());
  EXPECT_EQ(ReadFileBytes(path), "x");
  file.CloseEditor();
  file.ReleaseText();
  EXPECT_EQ(file.State(), THTextFileState::NotLoaded);

  // Discarding leaves an open editor alone and makes a closed record read
  // the file again.
  Edit(file).Type("discarded");
  file.DiscardChanges();
  EXPECT_EQ(file.State(), THTextFileState::Editing);
  file.CloseEditor();
  file.DiscardChanges();
  EXPECT_EQ(file.State(), THTextFileState::NotLoaded);
  EXPECT_FALSE(file.IsModified());
  EXPECT_EQ(file.GetText(), "x");
}

// Three saves must have no effect: before loading, after loading, and after an editor was opened
// and closed without typing. The bytes alone could not show this, since rewriting the same text
// gives the same contents.
TEST_F(HFileTest, UnmodifiedSaveWritesNothing) {
  const std::string path = Write("page.html", "\x93\xFA\n");
  THTextFile file(path);
  file.Save();  // NotLoaded
  file.GetText();
  const ino_t before = Inode(path);
  file.Save();
  Edit(file);
  file.CloseEditor();
  file.Save();
  EXPECT_EQ(Inode(path), before);  // a save replaces the file, so it would show
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\n");
}

TEST_F(HFileTest, FailuresOnTheWayToAnEditorDropIt) {
  THTextFile file(Write("page.html", "x"));
  // An exception from the factory reaches the caller unchanged, but the record still ends up
  // Failed and without an editor.
  EXPECT_THROW(file.OpenEditor(
                   []() -> std::unique_ptr<TTextEditor> { throw std::runtime_error("no editor"); }),
               std::runtime_error);
  EXPECT_EQ(file.State(), THTextFileState::Failed);
  EXPECT_EQ(file.Editor(), nullptr);

  THTextFile missing(Path("missing.html"));
  // The first attempt reports why the load failed. The second, further down, finds the record
  // already Failed and gets E_THFile_OpenError instead.
  EXPECT_THROW(Edit(missing), E_THFile_FileNotExist);
  EXPECT_EQ(missing.State(), THTextFileState::Failed);
  EXPECT_EQ(missing.Editor(), nullptr);
  EXPECT_EQ(editorsAlive_, 0);
  EXPECT_THROW(Edit(missing), E_THFile_OpenError);
}

// For each code and line-break kind, a file edited in one line and saved
// differs from the original only in that line.
TEST_F(HFileTest, SavingAnEditedLineChangesOnlyThatLine) {
  struct Code {
    std::string_view name;
    TCharCode code;
    std::string_view start;     // what the file begins with
    std::string_view lines[3];  // the file's lines
    std::string_view texts[3];  // the same in the editing form
    std::string_view newLine, newText;
  };
  // The third line keeps a full-width backslash beside a plain one, so mapping the two together
  // would show. ISO-2022-JP uses full-width アイ where other codes use half-width ｱｲ, because
  // half-width katakana come back full-width from a save in that code.
  const Code codes[] = {
      {"Shift_JIS",
       ccSJIS,
       "",
       {"<p>\x93\xFA\x96\x7B\x8C\xEA</p>", "ab\xB1\xB2", "\x81\x5F\\~"},
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       "\x90\x56\x82\xB5\x82\xA2\x8D\x73",
       "新しい行"},
      {"EUC-JP",
       ccEUC,
       "",
       {"<p>\xC6\xFC\xCB\xDC\xB8\xEC</p>", "ab\x8E\xB1\x8E\xB2", "\xA1\xC0\\~"},
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       "\xBF\xB7\xA4\xB7\xA4\xA4\xB9\xD4",
       "新しい行"},
      {"ISO-2022-JP",
       ccJIS,
       "",
       {"<p>\x1B$BF|K\\8l\x1B(J</p>", "ab\x1B$B%\"%$\x1B(J", "\x1B$B!@\x1B(J\\~"},
       {"<p>日本語</p>", "abアイ", "＼\\~"},
       "\x1B$B?7$7$$9T\x1B(J",
       "新しい行"},
      {"UTF-8",
       ccUTF8,
       "",
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       "新しい行",
       "新しい行"},
      {"UTF-8 with byte-order mark",
       ccUTF8,
       "\xEF\xBB\xBF",
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       {"<p>日本語</p>", "abｱｲ", "＼\\~"},
       "新しい行",
       "新しい行"},
      {"7-bit",
       ccNone,
       "",
       {"<p>text</p>", "ab", "\\~"},
       {"<p>text</p>", "ab", "\\~"},
       "new line",
       "new line"},
  };
  const std::pair<TLineBreakKind, std::string_view> lineBreaks[] = {
      {lbCRLF, "\r\n"}, {lbLF, "\n"}, {lbCR, "\r"}};
  for (const Code& code : codes) {
    for (const auto& [kind, lineBreak] : lineBreaks) {
      SCOPED_TRACE(::testing::Message() << code.name << ", line break " << Escaped(lineBreak));
      std::vector<std::string> lines(std::begin(code.lines), std::end(code.lines));
      lines.emplace_back();  // the last line ends with a line break
      // The start is written once, before the first line, and is no part of the text: the
      // byte-order mark must be absent from GetText and present again after the save.
      const std::string path =
          Write("page.html", std::string(code.start) + JoinLines(lines, lineBreak));
      THTextFile file(path);
      file.Load();
      EXPECT_EQ(static_cast<int>(file.CharCode()), static_cast<int>(code.code));
      EXPECT_EQ(static_cast<int>(file.LineBreak()), static_cast<int>(kind));
      EXPECT_TRUE(file.RoundTrip());
      std::vector<std::string> texts(std::begin(code.texts), std::end(code.texts));
      texts.emplace_back();
      ASSERT_EQ(file.GetText(), JoinLines(texts, "\r\n"));

      // Changes the middle line, so damage to either neighbour would show.
      texts[1] = code.newText;
      TypeAndSave(file, JoinLines(texts, "\r\n"));
      lines[1] = code.newLine;
      EXPECT_EQ(Escaped(ReadFileBytes(path)),
                Escaped(std::string(code.start) + JoinLines(lines, lineBreak)));
      file.CloseEditor();
    }
  }
}

TEST_F(HFileTest, SaveWritesTheFilesLineBreaksAndAnnouncements) {
  const struct {
    std::string_view why, bytes, edited, expected;
  } cases[] = {
      {"no line break: the new ones stay CR LF", "abc", "a\r\nb\r\nc", "a\r\nb\r\nc"},
      {"mixed: every break in the first kind, none gained or lost", "a\nb\r\nc\rd\r\r\n",
       "a\r\nB\r\nc\r\nd\r\n\r\n", "a\nB\nc\nd\n\n"},
      {"ESC $ @ comes back as ESC $ B", "\x1B$@$\"\x1B(J\r\n", "あい\r\n", "\x1B$B$\"$$\x1B(J\r\n"},
      {"ESC ( B stays ESC ( B", "a\x1B$B$\"\x1B(Bb\n", "aあbc\r\n", "a\x1B$B$\"\x1B(Bbc\n"},
      {"ESC ( J stays ESC ( J", "a\x1B$B$\"\x1B(Jb\n", "aあ~\r\n", "a\x1B$B$\"\x1B(J~\n"},
      {"no return sequence: ESC ( B, so that ~ stays ~", "\x1B$BF|", "日~", "\x1B$BF|\x1B(B~"},
      {"ISO-8859-1 keeps its bytes", "<meta charset=iso-8859-1>caf\xE9\xA0\n",
       "<meta charset=iso-8859-1>\u00A0café\r\n", "<meta charset=iso-8859-1>\xA0" "caf\xE9\n"},
      {"a declared code is written into", "<meta charset=EUC-JP>\n", "<meta charset=EUC-JP>①\r\n",
       "<meta charset=EUC-JP>\xAD\xA1\n"},
      {"half-width katakana in ISO-2022-JP", "\x1B$B$\"\x1B(J\n", "ｶﾞｷﾞ\r\n", "\x1B$B%,%.\x1B(J\n"},
      {"the byte-order mark is kept", "\xEF\xBB\xBF日本\n", "日本語\r\n", "\xEF\xBB\xBF日本語\n"},
      {"a 7-bit page takes UTF-8", "<p>x</p>\n", "<p>日本</p>\r\n", "<p>日本</p>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = Write("page.html", c.bytes);
    THTextFile file(path);
    file.Load();
    TypeAndSave(file, std::string(c.edited));
    EXPECT_EQ(Escaped(ReadFileBytes(path)), Escaped(c.expected));
    EXPECT_FALSE(file.IsModified());
    file.CloseEditor();
  }
}

TEST_F(HFileTest, FailedSavesLeaveTheFileByteForByteAndKeepTheChanges) {
  const std::string original = "\x93\xFA\x96\x7B\r\nline 2\r\n\x8C\xEA\r\n";
  const std::string path = Write("page.html", original);
  const std::vector<std::string> entries = temp_.Entries();

  // A character Shift_JIS cannot hold, in the last line.
  THTextFile file(path);
  StandInEditor& editor = Edit(file);
  editor.Type("日本語\r\nline 2\r\n語𠮷\r\n");
  try {
    file.Save();
    ADD_FAILURE() << "no E_THFile_SaveFailed";
  } catch (const E_THFile_SaveFailed& e) {
    EXPECT_STREQ(e.what(), "ファイルの上書き保存に失敗");
    EXPECT_EQ(e.Detail, "3 行目の文字「𠮷」(U+20BB7) は Shift_JIS で保存できません");
    EXPECT_EQ(e.Line, 3);
  }
  // Nothing was written, so the record stays as it was and tries again.
  EXPECT_EQ(file.State(), THTextFileState::Editing);
  EXPECT_TRUE(file.IsModified());
  EXPECT_EQ(ReadFileBytes(path), original);
  EXPECT_EQ(temp_.Entries(), entries);
  EXPECT_THROW(file.Save(), E_THFile_SaveFailed);
  file.ReleaseText();  // does nothing while the editor is open
  EXPECT_EQ(file.GetText(), "日本語\r\nline 2\r\n語𠮷\r\n");

  // Fixed in the editor, it saves.
  editor.Type("日本語\r\nline 2\r\n語.\r\n");
  file.Save();
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\x8C\xEA\r\nline 2\r\n\x8C\xEA.\r\n");
  EXPECT_FALSE(file.IsModified());

  // Closing the editor keeps the text; fixed in a new editor, it saves.
  editor.Type("日本語\r\nline 2\r\n語𠮷\r\n");
  file.CloseEditor();
  EXPECT_EQ(file.State(), THTextFileState::Loaded);
  EXPECT_EQ(file.GetText(), "日本語\r\nline 2\r\n語𠮷\r\n");
  TypeAndSave(file, "日本語\r\nline 2\r\n語\r\n");
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\x8C\xEA\r\nline 2\r\n\x8C\xEA\r\n");
  file.CloseEditor();

  // Permissions refuse the write, also to an administrator.
  const auto refusedSave = [&](const std::string& why) {
    SCOPED_TRACE(why);
    const std::string before = ReadFileBytes(path);
    const std::vector<std::string> beforeEntries = temp_.Entries();
    THTextFile record(path);
    Edit(record).Type("changed\r\n");
    try {
      record.Save();
      ADD_FAILURE() << "no E_THFile_SaveFailed";
    } catch (const E_THFile_SaveFailed& e) {
      EXPECT_STREQ(e.what(), "ファイルの上書き保存に失敗");
      EXPECT_NE(e.Detail.find(path), std::string::npos) << e.Detail;
      EXPECT_EQ(e.Line, 0);
    }
    EXPECT_EQ(record.State(), THTextFileState::Failed);
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(record.GetText(), "changed\r\n");  // the editor's, for a check of the open page
    EXPECT_THROW(record.Save(), E_THFile_SaveFailed);  // tried again, not skipped
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(temp_.Entries(), beforeEntries);
    record.CloseEditor();
  };
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  refusedSave("read-only file");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  refusedSave("folder without write permission");
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);

  // Once the write can go through, the Failed record saves and is whole again.
  THTextFile retried(path);
  Edit(retried).Type("again\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_THROW(retried.Save(), E_THFile_SaveFailed);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  retried.Save();
  EXPECT_EQ(retried.State(), THTextFileState::Editing);
  EXPECT_EQ(ReadFileBytes(path), "again\r\n");
  retried.CloseEditor();

  // The folder vanished under a loaded record.
  const std::string sub = Path("sub");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  THTextFile gone(Write("sub/page.html", "x\n"));
  gone.Load();
  std::filesystem::remove_all(sub);
  Edit(gone).Type("y\r\n");
  EXPECT_THROW(gone.Save(), E_THFile_SaveFailed);
  EXPECT_EQ(gone.State(), THTextFileState::Failed);
  gone.CloseEditor();
}

// The 94 x 94 table of JIS X 0208 in each code, one cell a line.
std::string CellBytes(TCharCode code, int row, int cell) {
  const int j1 = row + 0x20, j2 = cell + 0x20;
  if (code == ccEUC) return {static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
  if (code == ccJIS)
    return "\x1B$B" + std::string{static_cast<char>(j1), static_cast<char>(j2)} + "\x1B(J";
  // Two rows share one lead byte. 日 at row 38, cell 92 is JIS 0x467C: (0x46 + 1) / 2 + 0x70 =
  // 0x93. Above 0x5E the larger offset jumps from 0x9F to 0xE0, past the single-byte katakana.
  const int s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the lower trail bytes, even rows the upper: 0x7C + 0x7E = 0xFA for 日, 0x5C +
  // 0x1F = 0x7B for 本 (0x4B5C). From 0x60 on the offset is one larger to skip 0x7F.
  const int s2 = j2 + ((j1 & 1) != 0 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

bool IsJisX0208Row(int row) { return row <= 8 || (row >= 16 && row <= 84); }

// Every JIS X 0208 character keeps its code through load and save in
// Shift_JIS, EUC-JP and ISO-2022-JP. Windows-31J also defines row 13 and
// rows 89 to 92, in all three codes alike; of those, the NEC duplicates of
// row-2 symbols come back under other codes, and in Shift_JIS all
// NEC-selected IBM characters too (they are written as IBM's), which the
// record reports before any save.
TEST_F(HFileTest, EveryJisX0208CharacterKeepsItsCodeThroughLoadAndSave) {
  std::set<std::pair<int, int>> defined[3];
  const TCharCode codes[] = {ccSJIS, ccEUC, ccJIS};
  for (int i = 0; i < 3; ++i) {
    const TCharCode code = codes[i];
    SCOPED_TRACE(::testing::Message() << "code " << static_cast<int>(code));
    // Which cells the code defines: those that do not read as U+FFFD.
    std::vector<std::string> all;
    for (int row = 1; row <= 94; ++row)
      for (int cell = 1; cell <= 94; ++cell) all.push_back(CellBytes(code, row, cell));
    const std::vector<std::string> texts = SplitLines(DecodeText(JoinLines(all, "\n"), code), "\n");
    ASSERT_EQ(texts.size(), all.size());
    std::vector<std::string> jisLines, extensionLines;
    std::vector<std::pair<int, int>> extensionCells;
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        if (texts[(row - 1) * 94 + cell - 1] == "\uFFFD") continue;
        defined[i].insert({row, cell});
        if (IsJisX0208Row(row)) {
          jisLines.push_back(CellBytes(code, row, cell));
        } else {
          extensionLines.push_back(CellBytes(code, row, cell));
          extensionCells.emplace_back(row, cell);
        }
      }
    }
    EXPECT_EQ(jisLines.size(), 6879u);

    const std::string path = Write("table.html", JoinLines(jisLines, "\n") + "\n");
    THTextFile file(path);
    file.Load();
    EXPECT_EQ(static_cast<int>(file.CharCode()), static_cast<int>(code));
    EXPECT_TRUE(file.RoundTrip());
    TypeAndSave(file, file.GetText());
    file.CloseEditor();
    const std::vector<std::string> saved = SplitLines(ReadFileBytes(path), "\n");
    ASSERT_EQ(saved.size(), jisLines.size() + 1);
    for (size_t j = 0; j < jisLines.size(); ++j) ASSERT_EQ(Escaped(saved[j]), Escaped(jisLines[j]));

    EXPECT_EQ(extensionLines.size(), 83u + 374u);
    const std::string extensionPath = Write("extensions.html", JoinLines(extensionLines, "\n"));
    THTextFile extensions(extensionPath);
    extensions.Load();
    EXPECT_FALSE(extensions.RoundTrip());
    TypeAndSave(extensions, extensions.GetText());
    extensions.CloseEditor();
    const std::vector<std::string> back = SplitLines(ReadFileBytes(extensionPath), "\n");
    ASSERT_EQ(back.size(), extensionLines.size());
    std::set<std::pair<int, int>> changed;
    for (size_t j = 0; j < back.size(); ++j)
      if (back[j] != extensionLines[j]) changed.insert(extensionCells[j]);
    std::set<std::pair<int, int>> expected;
    for (const int cell : {80, 81, 82, 85, 86, 87, 90, 91, 92}) expected.insert({13, cell});
    expected.insert({92, 91});  // NEC-selected ￢, written as JIS X 0208's
    if (code == ccSJIS) {
      for (const auto& rowCell : extensionCells)
        if (rowCell.first >= 89) expected.insert(rowCell);
    }
    EXPECT_EQ(changed, expected);
  }
  EXPECT_EQ(defined[0], defined[1]);
  EXPECT_EQ(defined[1], defined[2]);
}

// Megabytes in each code load in one pass; so do pages full of invalid
// bytes and escape sequences, where each bad byte restarts the converter.
TEST_F(HFileTest, SeveralMegabytesLoadInLinearTime) {
  std::string text;
  while (text.size() < (4 << 20))
    text += "<p>日本語のテキストと ASCII text, ｱｲｳ and ＼ \\ ~ 〜</p>\r\n";
  for (const TCharCode code : {ccSJIS, ccEUC, ccJIS, ccUTF8}) {
    SCOPED_TRACE(::testing::Message() << "code " << static_cast<int>(code));
    // Changing the breaks after encoding works on raw bytes, because CR and LF do not occur inside
    // a multi-byte character in these four codes.
    const std::string path = Write("large.html", ConvertLineBreak(EncodeText(text, code), lbLF));
    THTextFile file(path);
    file.Load();
    EXPECT_EQ(static_cast<int>(file.CharCode()), static_cast<int>(code));
    // The bytes come back, even where the text does not: 〜 reads back as
    // ～ from Shift_JIS, ｱｲｳ as アイウ from ISO-2022-JP.
    EXPECT_TRUE(file.RoundTrip());
    // The exact text may differ, so only its size is compared, enough to catch a text cut short.
    EXPECT_GT(file.GetText().size(), text.size() / 2);
  }
  // With about four million bytes, rescanning the rest after each bad byte would take on the order
  // of 10^13 steps, so such behaviour shows as a test that hardly ends.
  const std::string hostile[] = {
      "\xC6\xFC" + std::string(4 << 20, '\x80'),      // EUC-JP, then C1 bytes
      "\xC6\xFC" + std::string(4 << 20, '\xFF'),      // EUC-JP, then invalid bytes
      "\x82\xA0" + std::string(4 << 20, '\xA0'),      // Shift_JIS, then invalid bytes
      std::string(2 << 20, '\x80') + "\xE6\x97\xA5",  // a long scan to Shift_JIS
      "\x1B$B" + std::string(4 << 20, '\x1B'),        // escapes without end
      "\xA4\xE0" + std::string(4 << 20, '\x41'),      // the look-ahead to the end
  };
  for (const std::string& bytes : hostile) {
    SCOPED_TRACE(Escaped(bytes.substr(0, 4)));
    THTextFile file(Write("hostile.html", bytes));
    // Loading and refusal with an E_TextEncode are both accepted, as the point is that Load
    // returns; another kind of exception still fails the test.
    try {
      file.Load();
    } catch (const E_TextEncode&) {
    }
  }
}

}  // namespace
}  // namespace tarvel
