/*
 * Tests TIniFile against real files in a temporary folder. Most tests put raw bytes in place, let
 * a TIniFile read and change them, and then compare the file's exact bytes or open it again with a
 * fresh object. Changes are visible at once to reads on the same object but reach the disk only
 * with UpdateFile, so the order of writing, updating and reopening matters throughout. The last
 * tests cover unreadable files, size and random damage.
 */
#include "defs/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/TextUtils.h"

#include "TestSupport.h"

namespace tarvel {
namespace {

using namespace std::string_literals;

// Each test works in a folder of its own, removed afterwards.
class IniFileTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  void SetUp() override {
    folder_ = temp_.Path();
    path_ = folder_ + "/tarvel.ini";
  }

  // One test leaves its file write-only, so the owner's rights are restored before the folder is
  // removed. The error code is ignored because some tests never create the file.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  }

  void WriteDirectly(std::string_view bytes) const { WriteFileBytes(path_, bytes); }

  std::string ReadDirectly() const { return ReadFileBytes(path_); }

  // Writes one value and the file at once.
  void Write(std::string_view section, std::string_view ident, std::string_view value) const {
    TIniFile ini(path_);
    ini.WriteString(section, ident, value);
    ini.UpdateFile();
  }

  std::string folder_;
  std::string path_;
};

TEST_F(IniFileTest, FirstWriteCreatesTheFileAndNamesMatchInAnyCase) {
  {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("MainForm", "X", "7"), "7");
    ini.DeleteKey("MainForm", "X");
    ini.EraseSection("MainForm");
    ini.UpdateFile();
  }
  EXPECT_FALSE(std::filesystem::exists(path_)) << "reads and deletes create no file";

  TIniFile ini(path_);
  ini.WriteString("MainForm", "X", "71");
  ini.WriteString("MainForm", "Y", "61");
  ini.WriteString("CheckOptions", "CheckLinks", "1");
  // Matches the existing entry in spite of the case and changes it in place: the file below keeps
  // the spelling "X" of the first write and has no second line.
  ini.WriteString("mainform", "x", "72");
  EXPECT_EQ(ini.ReadString("MAINFORM", "x", ""), "72") << "changes are read before the file is";
  EXPECT_FALSE(std::filesystem::exists(path_));
  ini.UpdateFile();
  EXPECT_EQ(ReadDirectly(), "[MainForm]\nX=72\nY=61\n\n[CheckOptions]\nCheckLinks=1\n");

  const TIniFile again(path_);
  EXPECT_EQ(again.ReadString("mainFORM", "y", ""), "61");
  EXPECT_EQ(again.ReadString("checkoptions", "CHECKLINKS", ""), "1");
  EXPECT_EQ(again.ReadString("MainForm", "W", "600"), "600");
}

// The default "-" tells a missing entry from an empty one: "empty=" reads as "", while "noequals
// line" gives "-". A header without a closing bracket isn't a header, so the line after it still
// belongs to Spaced. In "[a]b] trailing" the last bracket closes the name. Of repeated sections
// and idents the first one counts, which hides "late".
TEST_F(IniFileTest, ReadsLinesAsPrivateProfilesDo) {
  // The text needs the s suffix: as a plain literal it would end at the NUL in the last line.
  WriteDirectly(
      "top=before any section\n"
      "[ Spaced ]  \n"
      "  key one  =  value with blanks \t\n"
      "empty=\n"
      "noequals line\n"
      "[Broken\n"
      "broken=in Spaced\n"
      "[a]b] trailing\n"
      "x=in a]b\n"
      "[Dup]\n"
      "k=first\n"
      "k=second\n"
      "[dup]\n"
      "k=third\n"
      "late=hidden\n"
      "[Quotes]\n"
      "q=\"quoted\"\n"
      "eq=a=b\n"
      "n=a\0b\n"s);
  const TIniFile ini(path_);
  const struct {
    const char* section;
    const char* ident;
    std::string expected;
  } cases[] = {
      {"", "top", "-"},
      {"Spaced", "top", "-"},
      {"spaced", "KEY ONE", "value with blanks"},
      {" Spaced ", " key one ", "value with blanks"},
      {"Spaced", "empty", ""},
      {"Spaced", "noequals line", "-"},
      {"Spaced", "broken", "in Spaced"},
      {"Broken", "broken", "-"},
      {"a]b", "x", "in a]b"},
      {"Dup", "k", "first"},
      {"Dup", "late", "-"},
      {"Quotes", "q", "\"quoted\""},
      {"Quotes", "eq", "a=b"},
      {"Quotes", "n", std::string("a\0b", 3)},
      {"Spaced", "", "-"},
      {"Spaced\nDup", "empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.section + "] " + c.ident);
    EXPECT_EQ(ini.ReadString(c.section, c.ident, "-"), c.expected);
  }
}

TEST_F(IniFileTest, AnyLineBreakEndsALineAndNewLinesTakeTheFirst) {
  WriteDirectly("[S]\ra=1\r\nb=2\nc=3");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "b", ""), "2");
  EXPECT_EQ(ini.ReadString("S", "c", ""), "3");
  ini.WriteString("S", "b", "20");
  ini.WriteString("S", "d", "4");
  ini.UpdateFile();
  // The changed line keeps its own "\n". The last line had no break, so it receives the file's
  // first kind, "\r", before d is added with the same.
  EXPECT_EQ(ReadDirectly(), "[S]\ra=1\r\nb=20\nc=3\rd=4\r");
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineAndWriteOnlyChanges) {
  WriteDirectly(
      "; settings\r\n"
      "[MainForm]\r\n"
      "X = 1   \r\n"
      "; window size\r\n"
      "W=600\r\n"
      "\r\n"
      "\r\n"
      "[Other]\r\n"
      "junk line\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  Write("mainform", "w", "600");
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  // An equal inode number shows that the file wasn't replaced by a newly written one; comparing
  // the bytes couldn't show that.
  EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged value must not replace the file";

  TIniFile ini(path_);
  ini.WriteString("MainForm", "x", "71");
  ini.WriteString("MainForm", "H", "493");
  ini.WriteString("Other", "k", "v");
  ini.WriteString("New", "a", "b");
  ini.UpdateFile();
  // A changed line keeps the text up to its value, so "X = " stays while the trailing blanks go.
  // New idents stand after the last line of their section that isn't blank, and a new section is
  // set off by an empty line.
  EXPECT_EQ(ReadDirectly(),
            "; settings\r\n"
            "[MainForm]\r\n"
            "X = 71\r\n"
            "; window size\r\n"
            "W=600\r\n"
            "H=493\r\n"
            "\r\n"
            "\r\n"
            "[Other]\r\n"
            "junk line\r\n"
            "k=v\r\n"
            "\r\n"
            "[New]\r\n"
            "a=b\r\n");
}

TEST_F(IniFileTest, DeletesIdentsAndSectionsWithTheirHiddenCopies) {
  WriteDirectly("[A]\nk=1\nK=2\nother=3\n\n[B]\nb=1\nc=2\n\n[a]\nk=4\nz=5\n");
  TIniFile ini(path_);
  // Removes k and K from the first section only. The k=4 in the later copy stays in the file but
  // remains hidden, so the read gives the default.
  ini.DeleteKey("a", "k");
  EXPECT_EQ(ini.ReadString("A", "k", "-"), "-");
  // A new ident follows the section's last line that is left.
  ini.DeleteKey("B", "c");
  ini.WriteString("B", "d", "3");
  ini.UpdateFile();
  EXPECT_EQ(ReadDirectly(), "[A]\nother=3\n\n[B]\nb=1\nd=3\n\n[a]\nk=4\nz=5\n");

  // Erasing, unlike deleting an ident, takes every copy of the section; if the second one stayed,
  // it would become the first and its z would be readable.
  ini.EraseSection("A");
  EXPECT_EQ(ini.ReadString("a", "z", "-"), "-") << "a later copy must not come back";
  ini.DeleteKey("B", "b");
  ini.DeleteKey("B", "d");
  // With b and d gone only the header is left, so e goes directly below it and before the blank
  // line.
  ini.WriteString("B", "e", "4");
  ini.UpdateFile();
  EXPECT_EQ(ReadDirectly(), "[B]\ne=4\n\n");
  EXPECT_EQ(TIniFile(path_).ReadString("B", "e", ""), "4");
}

// Nothing a caller passes can add a line or a section of its own.
TEST_F(IniFileTest, ArgumentsEndAtTheirFirstLineBreakOrNul) {
  TIniFile ini(path_);
  ini.WriteString("S", "v", "one\r\n[X]\r\ny=2");
  // The section is cut to "S", the ident to "w" and the value to "a". Values written end at a NUL,
  // although one already in the file is read in full.
  ini.WriteString("S\n[Y]", "w\rz=1", std::string("a\0b", 3));
  ini.UpdateFile();
  EXPECT_EQ(ReadDirectly(), "[S]\nv=one\nw=a\n");
  EXPECT_EQ(ini.ReadString("S", "w\nanything", ""), "a");
  EXPECT_EQ(ini.ReadString("X", "y", "-"), "-");
}

TEST_F(IniFileTest, ReadsAtMost2047BytesAndKeepsCharactersWhole) {
  const std::string longValue(3000, 'x');
  // The first "日" takes bytes 2047 to 2049, so the limit of 2047 would split it. The read stops
  // before it and returns 2046 bytes.
  const std::string atBoundary = std::string(2046, 'x') + "日本";
  Write("S", "long", longValue);
  Write("S", "jp", atBoundary);
  EXPECT_NE(ReadDirectly().find(longValue), std::string::npos) << "the file keeps the whole value";
  const TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "long", ""), longValue.substr(0, 2047));
  EXPECT_EQ(ini.ReadString("S", "jp", ""), atBoundary.substr(0, 2046));
  EXPECT_EQ(ini.ReadString("S", "none", longValue), longValue) << "defaults are not cut";
}

TEST_F(IniFileTest, AFileThatCannotBeReadGivesDefaultsAndIsNeverReplaced) {
  // A folder in the file's place cannot be read, by anybody.
  ASSERT_TRUE(std::filesystem::create_directory(path_));
  {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "a", "d"), "d");
    ini.WriteString("S", "a", "1");
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
  }
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  // Works because the folder is empty, and makes room for a file at the same path.
  std::filesystem::remove(path_);

  WriteDirectly("[S]\na=secret\n");
  // Write-only, so that a save alone would replace it. An administrator reads
  // any file; for anybody else this one reads as empty.
  ASSERT_EQ(::chmod(path_.c_str(), 0200), 0);
  const bool readable = ::access(path_.c_str(), R_OK) == 0;
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "a", "d"), readable ? "secret" : "d");
  if (!readable) {
    ini.WriteString("S", "b", "1");
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
    // Gives the test itself the right to read the file, to prove that its content survived the
    // refused update.
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(ReadDirectly(), "[S]\na=secret\n");
  }
}

// A missing folder is no error for reading and none for WriteString; it shows only when UpdateFile
// tries to store the change, and the folder isn't created.
TEST_F(IniFileTest, AWriteThatCannotBeDoneRaises) {
  TIniFile ini(folder_ + "/missing/tarvel.ini");
  EXPECT_EQ(ini.ReadString("S", "a", "d"), "d");
  ini.WriteString("S", "a", "1");
  EXPECT_THROW(ini.UpdateFile(), EInOutError);
}

// Megabytes of lines, one enormous line, and nothing but breaks: each must
// stay one linear pass, also for many changes in one file.
TEST_F(IniFileTest, LargeFilesStayLinear) {
  constexpr int kIdents = 200000;
  std::string text = "[Big]\n";
  for (int i = 0; i < kIdents; ++i)
    text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  text += "[Tail]\nt=1\n";
  WriteDirectly(text);
  {
    TIniFile ini(path_);
    // Asks in the other case, so each delete also goes through the matching of names without
    // regard to case.
    for (int i = 0; i < kIdents; i += 2) ini.DeleteKey("big", "K" + std::to_string(i));
    for (int i = 0; i < kIdents; i += 2) ini.WriteString("Big", "n" + std::to_string(i), "x");
    for (int i = 1; i < kIdents; i += 2) ini.WriteString("Big", "k" + std::to_string(i), "y");
    ini.UpdateFile();
  }
  const TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Big", "k0", "-"), "-");
  EXPECT_EQ(ini.ReadString("Big", "k199999", "-"), "y");
  EXPECT_EQ(ini.ReadString("Big", "n199998", "-"), "x");
  EXPECT_EQ(ini.ReadString("Tail", "t", "-"), "1");
  // 100000 idents are deleted and 100000 added, which leaves 200000, plus the two headers and the
  // line t=1.
  EXPECT_EQ(ini.LineCount(), kIdents + 3);

  const std::string hostile[] = {
      "[" + std::string(4 << 20, 'x'),     std::string(4 << 20, '='),
      std::string(1 << 20, '\r'),          std::string(1 << 20, '\n'),
      "[S]\n" + std::string(1 << 20, '['), std::string(2 << 20, '\0'),
  };
  for (const std::string& bytes : hostile) {
    // Only the first byte is printed, as a number, since the text itself runs to megabytes.
    SCOPED_TRACE(static_cast<int>(bytes[0]));
    WriteDirectly(bytes);
    TIniFile damaged(path_);
    EXPECT_EQ(damaged.ReadString("S", "a", "-"), "-");
    damaged.WriteString("S", "a", "1");
    damaged.UpdateFile();
    // Read through a fresh object, so the value must have reached the file and be found there
    // among the damaged content.
    EXPECT_EQ(TIniFile(path_).ReadString("S", "a", "-"), "1");
  }
}

// Random damaged files with random changes: whatever the file held, a
// value written reads back, a deleted one is gone, and the text written
// reads exactly as the changed lines did in memory.
TEST_F(IniFileTest, RandomFilesReadBackAsChanged) {
  const std::vector<std::string> fragments = {
      "[", "]",   "=",     "\r", "\n",    "\r\n", std::string(1, '\0'), " ", "\t", ";", "a", "A",
      "b", "[a]", "[b]\n", "a=", "b=1\n", "日"};
  const char* const names[] = {"a", "B", "b c"};
  // The fixed seed makes each run produce the same files and changes, so a failing round can be
  // repeated.
  std::mt19937 rng(2412);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(rng() % 40);
    for (int i = 0; i < pieces; ++i) text += fragments[rng() % fragments.size()];
    WriteDirectly(text);
    SCOPED_TRACE("round " + std::to_string(round));

    TIniFile ini(path_);
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < changes; ++i) {
      const char* section = names[rng() % 3];
      const char* ident = names[rng() % 3];
      // Of the four outcomes one deletes, one erases and two write, so about half of the changes
      // are writes.
      switch (rng() % 4) {
        case 0: ini.DeleteKey(section, ident); break;
        case 1:
          ini.EraseSection(section);
          // None of the fragments contains "-", so this result can only be the default and proves
          // the section gone, repeated copies included.
          EXPECT_EQ(ini.ReadString(section, ident, "-"), "-");
          break;
        default: {
          const std::string value = "v" + std::to_string(rng() % 100);
          ini.WriteString(section, ident, value);
          EXPECT_EQ(ini.ReadString(section, ident, "-"), value);
        }
      }
    }
    ini.UpdateFile();
    const TIniFile reread(path_);
    // All nine pairs are compared, not only the changed ones, so a change that disturbs another
    // section is noticed too.
    for (const char* section : names)
      for (const char* ident : names)
        ASSERT_EQ(reread.ReadString(section, ident, "-"), ini.ReadString(section, ident, "-"))
            << "[" << section << "] " << ident << " in " << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace tarvel
