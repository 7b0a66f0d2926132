#include "defs/RegMng.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parse/TextUtils.h"

#include "TestSupport.h"

namespace tarvel {
namespace {

// A manager on an INI file in a folder of its own, with one item of each
// kind in the tests' use; misuse messages are collected.
class RegMngTest : public ::testing::Test {
 protected:
  // Declared first and therefore destroyed last, after the manager that works on a file inside it.
  TestFolder temp_;

  void SetUp() override {
    folder_ = temp_.Path();
    manager_.IniFileName = folder_ + "/tarvel.ini";
    manager_.OnError = [this](const std::string& message) { messages_.push_back(message); };
    // The fields are name, section, ident and default. Name and ident may differ: "Editor" is
    // stored under "Edit" in [View], and the expected file texts below show the ident.
    manager_.RegItems.Add({"Flag", "Opts", "Flag", ""});
    manager_.RegItems.Add({"Count", "Opts", "Count", ""});
    manager_.RegItems.Add({"Exts", "Exts", "HTML", "htm;html"});
    manager_.RegItems.Add({"Hist", "History", "Hist", ""});
    manager_.RegItems.Add({"Editor", "View", "Edit", ""});
    manager_.RegItems.Add({"Props", "TEditorProp", "TEditorProp", ""});
  }

  // Gives the registered item itself, so a test can change its default, section or ident in place.
  // The comparison is exact, unlike the lookup by Filer, and a wrong name throws so that the test
  // stops there.
  TRegItem& Item(std::string_view name) {
    for (int32_t i = 0; i < manager_.RegItems.Count(); ++i)
      if (manager_.RegItems.Items(i).Name == name) return manager_.RegItems.Items(i);
    throw std::logic_error("no test item " + std::string(name));
  }

  void WriteDirectly(std::string_view bytes) const { WriteFileBytes(manager_.IniFileName, bytes); }

  std::string ReadDirectly() const { return ReadFileBytes(manager_.IniFileName); }

  bool FileExists() const { return std::filesystem::exists(manager_.IniFileName); }

  // The file holding only `ident`=`stored` in `section`, or no file.
  void Store(std::string_view section, std::string_view ident,
             const std::optional<std::string>& stored) const {
    // Removing first means that no value leaves no file at all, which is the case where the
    // default counts. Removing a file that is not there is no error.
    std::filesystem::remove(manager_.IniFileName);
    if (stored)
      WriteDirectly("[" + std::string(section) + "]\n" + std::string(ident) + "=" + *stored + "\n");
  }

  std::string folder_;
  TRegManager manager_;
  std::vector<std::string> messages_;
};

// A stored value is true when it is a number other than zero; words are not understood there, so
// "TRUE" gives false even with the default "1". The default is judged differently: "1", "yes" and
// "true" in any case are true, but "2" is false. A stored empty text still counts as stored and
// hides the default.
TEST_F(RegMngTest, BooleansReadOnlyTheDefaultByWords) {
  const struct {
    const char* defaultValue;
    std::optional<std::string> stored;
    bool expected;
  } cases[] = {
      {"yes", std::nullopt, true},
      {"YES", std::nullopt, true},
      {"True", std::nullopt, true},
      {"1", std::nullopt, true},
      {"0", std::nullopt, false},
      {"", std::nullopt, false},
      {"no", std::nullopt, false},
      {"2", std::nullopt, false},
      {"0", "2", true},
      {"0", "-1", true},
      {"1", "TRUE", false},
      {"1", "yes", false},
      {"1", "0", false},
      {"1", "", false},
      {"0", " 1 ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("default \"") + c.defaultValue + "\" stored " +
                 ::testing::PrintToString(c.stored));
    Item("Flag").DefaultValue = c.defaultValue;
    Store("Opts", "Flag", c.stored);
    // The lower-case name must find the item "Flag", since names are looked up without regard to
    // case.
    EXPECT_EQ(manager_.Filer("flag").ReadBool(), c.expected);
  }
  // Starts again without a file, so that the expected text below is the whole content.
  std::filesystem::remove(manager_.IniFileName);
  manager_.Filer("Flag").WriteBool(true);
  EXPECT_EQ(ReadDirectly(), "[Opts]\nFlag=1\n");
  manager_.Filer("Flag").WriteBool(false);
  EXPECT_EQ(ReadDirectly(), "[Opts]\nFlag=0\n");
  EXPECT_TRUE(messages_.empty());
}

// Blanks around the number are ignored and a minus is accepted, but "+5", "$10" and "12abc" give
// zero. 2147483647 is the largest value that fits; one more gives zero instead of wrapping round.
// A stored empty text gives zero too, not the default 7, and a default that is no number is zero
// as well.
TEST_F(RegMngTest, IntegersReadAsDecimalTextOrGiveZero) {
  const struct {
    const char* defaultValue;
    std::optional<std::string> stored;
    int32_t expected;
  } cases[] = {
      {"", "12abc", 0},      {"1000", std::nullopt, 1000},
      {"", std::nullopt, 0}, {"x", std::nullopt, 0},
      {"", "-5", -5},        {"", " 42 ", 42},
      {"", "007", 7},        {"", "+5", 0},
      {"", "$10", 0},        {"", "2147483647", 2147483647},
      {"", "2147483648", 0}, {"7", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("default \"") + c.defaultValue + "\" stored " +
                 ::testing::PrintToString(c.stored));
    Item("Count").DefaultValue = c.defaultValue;
    Store("Opts", "Count", c.stored);
    EXPECT_EQ(manager_.Filer("Count").ReadInteger(), c.expected);
  }
  manager_.Filer("Count").WriteInteger(-42);
  EXPECT_EQ(ReadDirectly(), "[Opts]\nCount=-42\n");
}

TEST_F(RegMngTest, StringsReadTheDefaultOnlyWhenNothingIsStored) {
  EXPECT_EQ(manager_.Filer("Exts").ReadString(), "htm;html");
  // Storing an empty string is not the same as storing nothing: the next read must give the empty
  // text and not "htm;html".
  manager_.Filer("Exts").WriteString("");
  EXPECT_EQ(manager_.Filer("Exts").ReadString(), "");
  manager_.Filer("Exts").WriteString("htm;html;shtml");
  EXPECT_EQ(manager_.Filer("EXTS").ReadString(), "htm;html;shtml");
  // The raw calls take section, ident and default from the caller and ignore the selected item,
  // here "Flag". Section and ident match the file without regard to case.
  EXPECT_EQ(manager_.Filer("Flag").ReadRaw("exts", "html", "-"), "htm;html;shtml");
  manager_.Filer("Flag").WriteRaw("Raw", "r", "1");
  EXPECT_EQ(ReadDirectly(), "[Exts]\nHTML=htm;html;shtml\n\n[Raw]\nr=1\n");
}

// Kept in memory, the text is read once: the file is not looked at for
// reads, and a write changes the copy and then the file.
TEST_F(RegMngTest, AKeptCopyAnswersEveryItem) {
  WriteDirectly("[Exts]\nHTML=from-file\n");
  manager_.KeepInMemory("[Exts]\nHTML=htm\n[Opts]\nFlag=1\nCount=7\n");
  std::filesystem::remove(manager_.IniFileName);
  EXPECT_EQ(manager_.Filer("Exts").ReadString(), "htm");
  EXPECT_TRUE(manager_.Filer("Flag").ReadBool());
  EXPECT_EQ(manager_.Filer("Count").ReadInteger(), 7);
  manager_.Filer("Count").WriteInteger(8);
  EXPECT_EQ(manager_.Filer("Count").ReadInteger(), 8);
  EXPECT_EQ(ReadDirectly(), "[Exts]\nHTML=htm\n[Opts]\nFlag=1\nCount=8\n");
  EXPECT_TRUE(messages_.empty());
}

// Held writes reach only the copy until UpdateFile writes it once; a file
// that could not be read is never replaced, and the items it could not take
// stay named until a write succeeds.
TEST_F(RegMngTest, HeldWritesReachTheFileInOneWriteAndNameWhatWasNotStored) {
  WriteDirectly("[Opts]\nFlag=1\n");
  manager_.KeepInMemory("[Opts]\nFlag=1\n");
  manager_.HoldWrites = true;
  manager_.Filer("Count").WriteInteger(8);
  manager_.Filer("Hist").WriteStrings({"a"});
  manager_.Filer("Count").WriteInteger(9);
  EXPECT_EQ(manager_.Filer("Count").ReadInteger(), 9);
  EXPECT_EQ(ReadDirectly(), "[Opts]\nFlag=1\n");
  EXPECT_EQ(manager_.UnstoredItems(), (std::vector<std::string>{"Count", "Hist"}));
  manager_.UpdateFile();
  EXPECT_EQ(ReadDirectly(),
            "[Opts]\nFlag=1\nCount=9\n\n[History]\nHist_ItemCount=1\nHist_Item0=a\n");
  EXPECT_TRUE(manager_.UnstoredItems().empty());

  manager_.KeepInMemory("", EACCES);
  manager_.Filer("Flag").WriteBool(false);
  EXPECT_THROW(manager_.UpdateFile(), EInOutError);
  EXPECT_EQ(manager_.UnstoredItems(), std::vector<std::string>{"Flag"});
  EXPECT_FALSE(manager_.Filer("Flag").ReadBool());  // in effect all the same
  EXPECT_EQ(ReadDirectly(),
            "[Opts]\nFlag=1\nCount=9\n\n[History]\nHist_ItemCount=1\nHist_Item0=a\n");
}

TEST_F(RegMngTest, StringListsDeleteTheIdentsLeftOver) {
  manager_.Filer("Hist").WriteStrings({"a", "b", "c", "d", "e"});
  // The old count of 5 tells which idents are left over: with 3 new lines, Hist_Item3 and
  // Hist_Item4 must go, or they would stay in the file as stray entries.
  manager_.Filer("Hist").WriteStrings({"x", "y", "z"});
  EXPECT_EQ(ReadDirectly(),
            "[History]\nHist_ItemCount=3\nHist_Item0=x\nHist_Item1=y\nHist_Item2=z\n");
  std::vector<std::string> list = {"stale"};
  manager_.Filer("Hist").ReadStrings(list);
  EXPECT_EQ(list, (std::vector<std::string>{"x", "y", "z"}));

  manager_.Filer("Hist").WriteStrings({});
  // An empty list removes the count ident as well, but the section header stays.
  EXPECT_EQ(ReadDirectly(), "[History]\n");
  // ReadStrings replaces what the list held, so an empty result clears the three lines read
  // before.
  manager_.Filer("Hist").ReadStrings(list);
  EXPECT_TRUE(list.empty());

  // A count beyond the lines stored gives empty lines; one that is not a
  // number, none.
  WriteDirectly("[History]\nHist_ItemCount=3\nHist_Item1=b\n");
  manager_.Filer("Hist").ReadStrings(list);
  EXPECT_EQ(list, (std::vector<std::string>{"", "b", ""}));
  WriteDirectly("[History]\nHist_ItemCount=three\nHist_Item0=a\n");
  manager_.Filer("Hist").ReadStrings(list);
  EXPECT_TRUE(list.empty());
  manager_.Filer("Hist").WriteStrings({});
  EXPECT_EQ(ReadDirectly(), "[History]\nHist_ItemCount=three\nHist_Item0=a\n")
      << "with no old count there is nothing to delete";
}

// Bytes are stored as upper-case hexadecimal digits, 32 bytes to an ident, with the number of
// idents under "_c". Here 40 bytes give two idents, one of 32 bytes and one of 8.
TEST_F(RegMngTest, StreamsAreLinesOf64HexadecimalDigits) {
  std::string bytes;
  // The last byte is 0xFF because it is negative where char is signed; it must still come out as
  // the two digits FF.
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i == 39 ? 0xFF : i);
  manager_.Filer("Props").WriteStream(bytes);
  EXPECT_EQ(ReadDirectly(),
            "[TEditorProp]\n"
            "TEditorProp_c=2\n"
            "TEditorProp_d0=000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n"
            "TEditorProp_d1=20212223242526FF\n");
  // ReadStream appends to the string, unlike ReadStrings, which starts afresh. A caller who wants
  // just the stored bytes must clear the string first.
  std::string read = "old";
  manager_.Filer("Props").ReadStream(read);
  EXPECT_EQ(read, "old" + bytes);

  // Ten bytes fit in one ident, so the old d1 has to be deleted along with the change of the count
  // from 2 to 1.
  manager_.Filer("Props").WriteStream(bytes.substr(0, 10));
  EXPECT_EQ(ReadDirectly(),
            "[TEditorProp]\nTEditorProp_c=1\nTEditorProp_d0=00010203040506070809\n");
  manager_.Filer("Props").WriteStream("");
  EXPECT_EQ(ReadDirectly(), "[TEditorProp]\n");

  // In the first row "0G" gives a zero byte, "7f" gives 7F and the odd digit at the end is
  // dropped; the expected string needs its length because it begins with a zero byte. A count that
  // is zero, negative or no number yields nothing although d0 exists. In the last row d0 is
  // missing and is skipped, and 42 from d1 is "B".
  const struct {
    const char* text;
    std::string expected;
  } damaged[] = {
      {"TEditorProp_c=1\nTEditorProp_d0=0G7fA\n", std::string("\x00\x7F", 2)},
      {"TEditorProp_c=0\nTEditorProp_d0=41\n", ""},
      {"TEditorProp_c=-3\nTEditorProp_d0=41\n", ""},
      {"TEditorProp_c=x\nTEditorProp_d0=41\n", ""},
      {"TEditorProp_c=2\nTEditorProp_d1=42\n", "B"},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.text);
    WriteDirectly("[TEditorProp]\n" + std::string(c.text));
    read.clear();
    manager_.Filer("Props").ReadStream(read);
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(RegMngTest, FontsAreFiveIdents) {
  // Colours keep red in the lowest byte, so 0x0000FF is written as clRed. The style is a sum of
  // bits: bold 1 and underline 4 make 5, and below, italic 2 and strike-out 8 make 10.
  manager_.Filer("Editor").WriteFont({"IPAGothic", 12, 0x0000FF, fsBold | fsUnderline, 128});
  EXPECT_EQ(ReadDirectly(),
            "[View]\nEdit_FontName=IPAGothic\nEdit_FontSize=12\nEdit_FontColor=clRed\n"
            "Edit_FontStyle=5\nEdit_FontCharset=128\n");
  // A colour without a known name is written as "$" and eight hexadecimal digits. The negative
  // size must keep its sign.
  manager_.Filer("Editor").WriteFont({"a b", -9, 0x00804020, fsItalic | fsStrikeOut, 0});
  EXPECT_EQ(ReadDirectly(),
            "[View]\nEdit_FontName=a b\nEdit_FontSize=-9\nEdit_FontColor=$00804020\n"
            "Edit_FontStyle=10\nEdit_FontCharset=0\n");
  // A colour with the top bit set has a name too and must be written by it, not as $80000008.
  manager_.Filer("Editor").WriteFont({"x", 1, static_cast<TColor>(0x80000008), 0, 1});
  EXPECT_NE(ReadDirectly().find("Edit_FontColor=clWindowText\n"), std::string::npos);

  const TFont start{"Start", 10, 0x123456, fsBold, 1};
  TFont font = start;
  std::filesystem::remove(manager_.IniFileName);
  manager_.Filer("Editor").ReadFont(font);
  EXPECT_EQ(font.Name, "Start") << "no idents: the font stays as it is";
  EXPECT_EQ(font.Color, 0x123456);

  // Unreadable fields do not all fall back alike: a bad size or colour keeps what the font had,
  // while a bad style or charset becomes 0. Colours may be names in any case, "$" with hexadecimal
  // digits, or decimal, so "$ff" and "255" agree; "$123456789" does not fit 32 bits and is
  // ignored. The style 17 ends up as bold alone.
  const struct {
    const char* text;
    int32_t size;
    TColor color;
    uint8_t style;
    uint8_t charset;
  } cases[] = {
      {"Edit_FontSize=14\nEdit_FontColor=CLWINDOWTEXT\nEdit_FontStyle=3\nEdit_FontCharset=128\n",
       14, static_cast<TColor>(0x80000008), fsBold | fsItalic, 128},
      {"Edit_FontSize=big\nEdit_FontColor=pink\nEdit_FontStyle=bold\nEdit_FontCharset=x\n", 10,
       0x123456, 0, 0},
      {"Edit_FontColor=$ff\nEdit_FontStyle=17\n", 10, 0xFF, fsBold, 1},
      {"Edit_FontColor=255\n", 10, 0xFF, fsBold, 1},
      {"Edit_FontColor=$123456789\n", 10, 0x123456, fsBold, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteDirectly("[View]\n" + std::string(c.text));
    // ReadFont changes just the fields it finds, so without this reset values from the previous
    // row would leak into the next.
    font = start;
    manager_.Filer("Editor").ReadFont(font);
    EXPECT_EQ(font.Name, "Start");
    EXPECT_EQ(font.Size, c.size);
    EXPECT_EQ(font.Color, c.color);
    EXPECT_EQ(font.Style, c.style);
    EXPECT_EQ(font.Charset, c.charset);
  }
}

TEST_F(RegMngTest, AnUnknownNameIsReportedOnceAndReadsAsNothing) {
  manager_.Filer("Exts").WriteString("kept");
  // Held as a reference so that the name is looked up once. The message belongs to that lookup,
  // and the operations below must add none.
  TRegFiler& filer = manager_.Filer("Nope");
  ASSERT_EQ(messages_, (std::vector<std::string>{"[' Nope '] is invalid."}));
  EXPECT_EQ(filer.ReadString(), "");
  EXPECT_EQ(filer.ReadInteger(), 0);
  EXPECT_FALSE(filer.ReadBool());
  std::vector<std::string> list = {"x"};
  // With no item a list is emptied, whereas the stream and the font below stay as the caller
  // passed them.
  filer.ReadStrings(list);
  EXPECT_TRUE(list.empty());
  std::string stream = "s";
  filer.ReadStream(stream);
  EXPECT_EQ(stream, "s");
  TFont font{"F", 9, 0, 0, 0};
  filer.ReadFont(font);
  EXPECT_EQ(font.Name, "F");

  // The item selected before is not written either.
  filer.WriteString("lost");
  filer.WriteBool(true);
  filer.WriteInteger(1);
  filer.WriteStrings({"a"});
  filer.WriteStream("b");
  filer.WriteFont(font);
  EXPECT_EQ(ReadDirectly(), "[Exts]\nHTML=kept\n");
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(RegMngTest, WithoutAFileEveryOperationReportsAndGoesOn) {
  // An INI manager fails on the empty file name; a registry manager fails although a file name is
  // set, and must not touch that file.
  const struct {
    std::string fileName;
    TRegType type;
    const char* message;
  } stores[] = {
      {"", rtIni, "can not create Inifile object."},
      {"/unused.ini", rtReg, "can not create Registry object."},
  };
  for (const auto& store : stores) {
    SCOPED_TRACE(store.message);
    manager_.IniFileName = store.fileName;
    manager_.RegType = store.type;
    messages_.clear();
    EXPECT_EQ(manager_.Filer("Exts").ReadString(), "htm;html");
    manager_.Filer("Exts").WriteString("x");
    manager_.Filer("Hist").WriteStrings({"a", "b", "c"});
    EXPECT_EQ(manager_.Filer("Flag").ReadRaw("S", "I", "d"), "d");
    // Four operations ran, two reads and two writes, so four messages are due. WriteStrings
    // handles three lines and a count yet reports once, not once per ident.
    EXPECT_EQ(messages_, std::vector<std::string>(4, store.message)) << "one message per operation";
  }
  EXPECT_FALSE(std::filesystem::exists("/unused.ini"));
}

// The parent folder does not exist. A read takes this like a missing file and gives the default,
// but a write throws, and neither goes through OnError. A caller that writes must therefore be
// ready for EInOutError.
TEST_F(RegMngTest, AFailedWriteReachesTheCaller) {
  manager_.IniFileName = folder_ + "/missing/tarvel.ini";
  EXPECT_EQ(manager_.Filer("Exts").ReadString(), "htm;html");
  EXPECT_THROW(manager_.Filer("Exts").WriteString("x"), EInOutError);
  EXPECT_THROW(manager_.Filer("Hist").WriteStrings({"a"}), EInOutError);
  EXPECT_TRUE(messages_.empty());
}

// An empty section names no place; an empty ident does for one value, but
// the numbered idents of a list still have names of their own.
TEST_F(RegMngTest, EmptyNamesAreNoPlaceButDerivedIdentsAre) {
  Item("Exts").Section = "";
  manager_.Filer("Exts").WriteString("x");
  // With no section the write is dropped without a message and the read gives the default.
  EXPECT_EQ(manager_.Filer("Exts").ReadString(), "htm;html");
  EXPECT_FALSE(FileExists());

  Item("Hist").Ident = "";
  manager_.Filer("Hist").WriteString("x");
  EXPECT_FALSE(FileExists());
  // The suffixes "_ItemCount" and "_Item0" are added to the empty ident, which gives names that
  // can be stored.
  manager_.Filer("Hist").WriteStrings({"a"});
  EXPECT_EQ(ReadDirectly(), "[History]\n_ItemCount=1\n_Item0=a\n");
}

// Counts from a damaged file bound nothing: a few bytes must not make a loop
// of billions or a list of billions of lines.
TEST_F(RegMngTest, HugeCountsInATinyFileStayCheap) {
  WriteDirectly("[History]\nHist_ItemCount=2147483647\nHist_Item0=a\n");
  std::vector<std::string> list;
  manager_.Filer("Hist").ReadStrings(list);
  // The file has three lines, so three is a generous bound for the list; what matters is that the
  // size follows the file and not the count.
  ASSERT_LE(list.size(), 3u);
  EXPECT_EQ(list.front(), "a");
  // Rewriting also reads the old count to find leftovers, so deletion must be bounded by the
  // idents present, just as reading is.
  manager_.Filer("Hist").WriteStrings({"b"});
  EXPECT_EQ(ReadDirectly(), "[History]\nHist_ItemCount=1\nHist_Item0=b\n");

  WriteDirectly("[TEditorProp]\nTEditorProp_c=2147483647\nTEditorProp_d0=41\n");
  std::string stream;
  manager_.Filer("Props").ReadStream(stream);
  EXPECT_EQ(stream, "A");
  // The same holds for streams: the huge count must not drive a loop when the old idents are
  // deleted.
  manager_.Filer("Props").WriteStream("");
  EXPECT_EQ(ReadDirectly(), "[TEditorProp]\n");
}

// No time is measured here. The sizes are chosen so that a search through the whole file for each
// ident would make the test run noticeably long.
TEST_F(RegMngTest, LongListsAndStreamsStayLinear) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i) lines.push_back("line " + std::to_string(i));
  manager_.Filer("Hist").WriteStrings(lines);
  std::vector<std::string> read;
  manager_.Filer("Hist").ReadStrings(read);
  EXPECT_EQ(read, lines);
  // Shrinking from 100000 lines to 10 makes the write delete 99990 idents, which must not be slow
  // either.
  lines.resize(10);
  manager_.Filer("Hist").WriteStrings(lines);
  manager_.Filer("Hist").ReadStrings(read);
  EXPECT_EQ(read, lines);

  // 2 << 20 is 2097152 bytes; at 32 bytes to an ident that makes 65536 idents.
  const std::string bytes(2 << 20, '\x5A');
  manager_.Filer("Props").WriteStream(bytes);
  std::string stream;
  manager_.Filer("Props").ReadStream(stream);
  EXPECT_EQ(stream, bytes);
}

}  // namespace
}  // namespace tarvel
