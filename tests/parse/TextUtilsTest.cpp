#include "parse/TextUtils.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/RegExp.h"
#include "parse/TemporaryFiles.h"

#include "TestSupport.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

// Both views point into literals; rows with a zero byte use the sv suffix to keep the bytes after
// it.
struct TextCase {
  std::string_view input;
  std::string_view expected;
};

// At most one opening and one closing quote go, each at the first line that has one, and they need
// not be of the same kind. In "'a'\r\n'b'" both come from the first line, so the second keeps its
// quotes. A lone quote leaves an empty text.
TEST(TextUtilsBlanks, StripQuotesRemovesOneQuoteAtEachEndOfALine) {
  const TextCase cases[] = {
      {"'abc\"", "abc"},
      {"abc", "abc"},
      {"", ""},
      {"\"", ""},
      {"'", ""},
      {"\"\"", ""},
      {"''x''", "'x'"},
      {"'abc", "abc"},
      {"abc\"", "abc"},
      {"a'b\"c", "a'b\"c"},
      {"'x'\r\ny", "x\r\ny"},
      {"x\r\n\"y\"", "x\r\ny"},
      {"'a'\r\n'b'", "a\r\n'b'"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(StripQuotes(std::string(c.input)), c.expected);
  }
}

// Blanks are the bytes 0 to 0x20, so DEL and the no-break space stay. Runs at the ends become one
// space and are not trimmed. The literals are split after \x7f because the b would count as a hex
// digit.
TEST(TextUtilsBlanks, CollapseBlanksMakesEveryRunOfControlsAndSpacesOneSpace) {
  const TextCase cases[] = {
      {"a\0\x01\x1f \x20" "b"sv, "a b"},
      {"  a\tb\r\nc  ", " a b c "},
      {"", ""},
      {"\0"sv, " "},
      {"abc", "abc"},
      {"a\x7f" "b", "a\x7f" "b"},
      {"a\xc2\xa0" "b", "a\xc2\xa0" "b"},  // a no-break space is not a blank
      {"\xff\t\xfe", "\xff \xfe"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(CollapseBlanks(std::string(c.input)), c.expected);
  }
}

// The direct forms must give exactly what the line-based patterns give.
TEST(TextUtilsBlanks, DirectFormsAgreeWithThePatterns) {
  std::mt19937 rng(7);
  // The pieces mix quotes, blanks and all three kinds of line break, so that quotes often land at
  // the start or end of a line.
  const std::vector<std::string> pieces = {"\"", "'", "a", " ", "\t", "\r\n", "\n", "\r",
                                           std::string(1, '\0'), "\xe3\x81\x82"};
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomPieces(rng, pieces, 8);
    std::string quotes = text, blanks = text;
    // Each pattern replaces one match at most, the second working on the result of the first.
    RegexReplaceFirst("^[\\x22\\x27]", false, "", quotes);
    RegexReplaceFirst("[\\x22\\x27]$", false, "", quotes);
    RegexReplaceAll("[\\x00-\\x20]+", false, " ", blanks);
    ASSERT_EQ(StripQuotes(text), quotes) << Escaped(text);
    ASSERT_EQ(CollapseBlanks(text), blanks) << Escaped(text);
    // Quotes are stripped before blanks are trimmed, and the order shows: " 'a" starts with a
    // space, so its quote is kept and the result is "'a". Trimming first would expose the quote
    // and lose it.
    ASSERT_EQ(AttributeValueText(text), NormalizeBlanks(StripQuotes(text))) << Escaped(text);
  }
}

// Link values are attribute values with their blanks normalized, so one line;
// on those the direct test gives what the pattern gives.
TEST(TextUtilsScheme, AgreesWithThePatternOnOneLineValues) {
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {"a", "Z", "0", "_", ":", "/", "-", ".", " ",
                                           "http://", "\xe3\x81\x82", "#"};
  for (int i = 0; i < 3000; ++i) {
    // Normalizing also trims a leading blank, so " a:" is tested as "a:", which has a scheme.
    const std::string text = NormalizeBlanks(RandomPieces(rng, pieces, 6));
    ASSERT_EQ(StartsWithScheme(text), RegexMatches("^[A-Za-z0-9_]+:", false, text))
        << Escaped(text);
  }
}

// Searches both ways give npos when nothing is found: "%+%" has no byte outside the set, and an
// empty text has none of either kind. In "\xff\0x" the first two bytes are members, so the first
// outsider is at 2, counted from 0.
TEST(TextUtilsByteSet, FindsTheFirstByteInOrOutsideTheSet) {
  // The sv suffix keeps the zero byte and the one after it as members; a plain literal would leave
  // just % and +. Bytes above 0x7F have to work where char is signed.
  constexpr TByteSet kSet("%+\0\xff"sv);
  const struct {
    std::string_view text;
    size_t in, outside;
  } cases[] = {
      {"", std::string_view::npos, std::string_view::npos},
      {"abc", std::string_view::npos, 0},
      {"a+b%", 1, 0},
      {"%+%", 0, std::string_view::npos},
      {"\xfe\xff"sv, 1, 0},
      {"\xff\0x"sv, 0, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kSet.FindIn(c.text), c.in) << Escaped(std::string(c.text));
    EXPECT_EQ(kSet.FindOutside(c.text), c.outside) << Escaped(std::string(c.text));
  }
}

// Unlike CollapseBlanks, which leaves one space for a run at either end, this drops it, so a text
// of blanks alone becomes empty.
TEST(TextUtilsBlanks, NormalizeBlanksAlsoTrimsBothEnds) {
  const TextCase cases[] = {
      {"  a\t\r\nb ", "a b"},
      {"", ""},
      {" \t\r\n ", ""},
      {"\0a\0"sv, "a"},
      {"a", "a"},
      {"\u65E5 \u672C\r\n", "\u65E5 \u672C"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(NormalizeBlanks(std::string(c.input)), c.expected);
  }
}

TEST(TextUtilsRegex, FindsAndNeverRaises) {
  // Starting at -1 shows that the call really writes its results, also the position 0 after a
  // miss.
  int32_t position = -1, length = -1;
  EXPECT_TRUE(RegexFind("b+", false, "abbc", position, length));
  EXPECT_EQ(position, 2);
  EXPECT_EQ(length, 2);
  // A hit of length 0 still returns true.
  EXPECT_TRUE(RegexFind("", false, "", position, length));
  EXPECT_EQ(position, 1);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(RegexFind("z", false, "abc", position, length));
  EXPECT_EQ(position, 0);

  EXPECT_TRUE(RegexMatches("^(ltr|rtl)$", true, "LTR"));
  EXPECT_FALSE(RegexMatches("^(ltr|rtl)$", false, "LTR"));
  // RegexFindFirst raises for such patterns; these wrappers return false. The searched texts
  // contain the same brackets, so reading a bad pattern as plain text would wrongly find
  // something.
  for (const std::string_view pattern : {"("sv, "[a"sv, "a\\"sv}) {
    SCOPED_TRACE(::testing::Message() << "pattern \"" << pattern << "\"");
    EXPECT_FALSE(RegexFind(pattern, false, "a(", position, length));
    EXPECT_FALSE(RegexMatches(pattern, true, "a(["));
  }
}

TEST(TextUtilsUrl, EscapesEveryByteButLettersDigitsMinusAndUnderscore) {
  const TextCase cases[] = {
      {"a b.c", "a+b%2Ec"},
      {"C:\\x", "C%3A%5Cx"},
      {"\u65E5", "%E6%97%A5"},
      {"Az09-_", "Az09-_"},
      {"%+~", "%25%2B%7E"},
      {"\0\xab\xff"sv, "%00%AB%FF"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(URLEscape(c.input), c.expected);
  }
}

// Hex digits are read in either case. A percent sign needs two of them right behind it: "%%41"
// fails at its first sign, and "%+1" must fail although common number parsers accept a leading
// plus.
TEST(TextUtilsUrl, UnescapesAndRefusesBadEscapes) {
  const TextCase cases[] = {
      {"%41%2b", "A+"},
      {"a+b", "a b"},
      {"%e6%97%A5", "\u65E5"},
      {"%00x", "\0x"sv},
      {"", ""},
      {"plain", "plain"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(URLUnescape(c.input), c.expected);
  }
  for (const std::string_view bad : {"%4"sv, "%G1"sv, "%"sv, "a%"sv, "%1G"sv, "%%41"sv, "%+1"sv}) {
    SCOPED_TRACE(::testing::Message() << "input \"" << bad << "\"");
    try {
      URLUnescape(bad);
      // Reached only when the call did not raise.
      ADD_FAILURE() << "no EURLUnescapeError";
    } catch (const EURLUnescapeError& e) {
      EXPECT_STREQ(e.what(), "URL unescape error");
    }
  }
}

TEST(TextUtilsUrl, PathUnescapeKeepsPlusAndRefusesWhatUnescapeRefuses) {
  const TextCase cases[] = {
      {"c++.html", "c++.html"},
      {"a%20b.html", "a b.html"},
      {"a+b.html", "a+b.html"},
      {"%2B.html", "+.html"},
      {"%e6%97%A5", "\u65E5"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(URLPathUnescape(c.input), c.expected);
  }
  for (const std::string_view bad : {"%zz.html"sv, "a%2"sv, "%+1"sv}) {
    SCOPED_TRACE(::testing::Message() << "input \"" << bad << "\"");
    EXPECT_THROW(URLPathUnescape(bad), EURLUnescapeError);
  }
}

TEST(TextUtilsUrl, UnescapeUndoesEscapeForAnyBytes) {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  // Includes the zero byte, the plus and the percent sign, which a one-sided change would break.
  EXPECT_EQ(URLUnescape(URLEscape(everyByte)), everyByte);

  std::mt19937 random(20240611);
  // Sizes start at 0, so empty texts take part in the round trip too.
  std::uniform_int_distribution<int> byte(0, 255), size(0, 48);
  for (int i = 0; i < 500; ++i) {
    std::string text;
    for (int n = size(random); n > 0; --n) text += static_cast<char>(byte(random));
    const std::string escaped = URLEscape(text);
    ASSERT_EQ(URLUnescape(escaped), text) << "escaped as " << escaped;
  }
}

// The first of several equal entries wins: "P" is at 1 and 4 and gives 1. An empty string is an
// ordinary entry, found at 2, and -1 means not found.
TEST(TextUtilsList, IndexOfExactComparesByteForByte) {
  const std::vector<std::string> list = {"p", "P", "", "x", "P"};
  EXPECT_EQ(IndexOfExact(list, "P"), 1);
  EXPECT_EQ(IndexOfExact(list, "p"), 0);
  EXPECT_EQ(IndexOfExact(list, ""), 2);
  EXPECT_EQ(IndexOfExact(list, "X"), -1);
  EXPECT_EQ(IndexOfExact(list, "p "), -1);
  EXPECT_EQ(IndexOfExact({}, "p"), -1);
}

// The count limits the kept bytes without the three dots, and a text that fits is returned
// unchanged. A cut inside a character moves back to its start: 62 and 63 fall into the first kanji
// and keep 61 bytes, and 66 keeps 64, because the second kanji would need 67. If not even the
// first character fits, only the dots remain.
TEST(TextUtilsTruncate, CutsOnCharacterBoundariesAndMarksTheCut) {
  const std::string ascii61(61, 'a');
  const std::string twoKanji = ascii61 + "\u65E5\u672C";  // 61 + 3 + 3 bytes
  const std::string emoji = "ab\U0001F600c";              // 2 + 4 + 1 bytes
  // Holds strings of its own rather than views, because most texts are joined at run time and a
  // view would outlive the temporary.
  struct Case {
    std::string text;
    int32_t count;
    std::string expected;
  };
  const Case cases[] = {
      {twoKanji, 64, ascii61 + "\u65E5..."},
      {twoKanji, 63, ascii61 + "..."},
      {twoKanji, 62, ascii61 + "..."},
      {twoKanji, 61, ascii61 + "..."},
      {twoKanji, 66, ascii61 + "\u65E5..."},
      {twoKanji, 67, twoKanji},
      {twoKanji, 100, twoKanji},
      {emoji, 2, "ab..."},
      {emoji, 3, "ab..."},
      {emoji, 5, "ab..."},
      {emoji, 6, "ab\U0001F600..."},
      {"\u65E5", 1, "..."},
      {"\u65E5", 2, "..."},
      {"\u65E5", 3, "\u65E5"},
      {"abcd", 3, "abc..."},
      {"abc", 3, "abc"},
      {"abc", 0, "..."},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\" count " << c.count);
    EXPECT_EQ(TruncateText(c.text, c.count), c.expected);
  }
}

// Each test works in a folder of its own, removed afterwards.
class TextUtilsFile : public ::testing::Test {
 protected:
  // Owns the folder for one test; the fixture is built anew for each.
  TestFolder temp_;

  void SetUp() override { folder_ = temp_.Path(); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // Keeps the permission bits and drops the file type. stat follows links, so the path of a link
  // gives the mode of its target. The struct starts zeroed, so a failed call returns 0 after it is
  // reported.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  // The seed is fixed, so a given size yields the same bytes in every run.
  static std::string RandomBytes(size_t size) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(byte(random));
    return bytes;
  }

  std::string folder_;
};

TEST_F(TextUtilsFile, LoadGivesBackEveryByte) {
  const std::string contents[] = {"", std::string("a\0b\r\n\xff\xfe"sv), RandomBytes(200001)};
  for (size_t i = 0; i < std::size(contents); ++i) {
    SCOPED_TRACE(::testing::Message() << "content " << i << " of " << contents[i].size()
                                      << " bytes");
    const std::string path = Path("page" + std::to_string(i) + ".html");
    WriteFileBytes(path, contents[i]);
    std::string text = "left over";
    ASSERT_TRUE(LoadFileText(path, text));
    EXPECT_EQ(text, contents[i]);
  }
  // A file that tells no size is read to its end.
  std::string text;
  EXPECT_TRUE(LoadFileText("/proc/self/status", text));
  EXPECT_NE(text.find("Name:"), std::string::npos);
}

TEST_F(TextUtilsFile, LoadReportsMissingFilesAndFolders) {
  std::string text;
  EXPECT_FALSE(LoadFileText(Path("missing.html"), text));
  EXPECT_FALSE(LoadFileText(Path("missing/page.html"), text));
  WriteFileBytes(Path("file"), "x");
  EXPECT_FALSE(LoadFileText(Path("file/page.html"), text));

}

TEST_F(TextUtilsFile, LoadsReadOnlyAndUnreadableFilesAsThePermissionsAllow) {
  const std::string readOnly = Path("read-only.html");
  WriteFileBytes(readOnly, "<p>x</p>");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  std::string text;
  EXPECT_TRUE(LoadFileText(readOnly, text));
  EXPECT_EQ(text, "<p>x</p>");

  // An administrator reads any file; anybody else is refused with an error.
  const std::string unreadable = Path("unreadable.html");
  WriteFileBytes(unreadable, "secret");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  // Asks the system whether this process may read the file, since the mode alone does not decide
  // it for an administrator.
  if (::access(unreadable.c_str(), R_OK) == 0) {
    EXPECT_TRUE(LoadFileText(unreadable, text));
    EXPECT_EQ(text, "secret");
  } else {
    try {
      LoadFileText(unreadable, text);
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorNumber, EACCES);
    }
  }
}

// A path that names no regular file: a FIFO (which would wait for a writer),
// a socket, a folder, a device; the kind of node and a link to it alike.
class TextUtilsSpecialFile : public TextUtilsFile {
 protected:
  void SetUp() override {
    TextUtilsFile::SetUp();
    ASSERT_EQ(::mkfifo(Path("fifo.html").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(Path("folder.html").c_str(), 0700), 0);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket.html");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.html").c_str()), 0);
    ASSERT_EQ(::symlink(Path("fifo.html").c_str(), Path("to-fifo.html").c_str()), 0);
  }
  void TearDown() override { ::close(socket_); }

  // Each node with the kind its refusal names.
  static constexpr std::pair<std::string_view, std::string_view> kNodes[] = {
      {"fifo.html", "名前付きパイプ (FIFO)"}, {"to-fifo.html", "名前付きパイプ (FIFO)"},
      {"folder.html", "フォルダ"},           {"socket.html", "ソケット"},
      {"zero.html", "キャラクタデバイス"},
  };
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
  }
  int socket_ = -1;
};

TEST_F(TextUtilsSpecialFile, LoadRefusesAtOnceWhatIsNoRegularFile) {
  for (const auto& [name, kind] : kNodes) {
    SCOPED_TRACE(name);
    std::string text;
    try {
      LoadFileText(Path(std::string(name)), text);
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Reason, "通常のファイルではありません: " + std::string(kind));
      EXPECT_NE(std::string_view(e.what()).find(Path(std::string(name))), std::string_view::npos);
    }
  }
}

// Nothing that is not a regular file is replaced or deleted: a device is
// written to as it is, the others are refused.
TEST_F(TextUtilsSpecialFile, SaveWritesToADeviceAndRefusesTheOthers) {
  for (const auto& [name, kind] : kNodes) {
    SCOPED_TRACE(name);
    const std::string path = Path(std::string(name));
    const mode_t before = ModeOf(path);
    if (kind == "キャラクタデバイス") {
      EXPECT_NO_THROW(SaveFileText(path, "records"));
    } else {
      EXPECT_THROW(SaveFileText(path, "records"), EInOutError);
    }
    EXPECT_EQ(ModeOf(path), before);
  }
  EXPECT_EQ(ModeOf("/dev/zero"), static_cast<mode_t>(S_IFCHR));
  // A device node of the test's own, where the system lets it be made.
  const std::string null = Path("null");
  if (::mknod(null.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) {
    SaveFileText(null, "records");
    EXPECT_EQ(ModeOf(null), static_cast<mode_t>(S_IFCHR));
  }
  const std::vector<std::string> entries = {"fifo.html", "folder.html", "null", "socket.html",
                                            "to-fifo.html", "zero.html"};
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = entries;
  if (ModeOf(null) == 0) expected.erase(std::find(expected.begin(), expected.end(), "null"));
  EXPECT_EQ(found, expected);  // no temporary file left behind
}

TEST_F(TextUtilsFile, SaveWritesExactlyTheBytes) {
  const std::string contents[] = {"", std::string("a\0b\r\n\xff\xfe"sv), RandomBytes(200001)};
  for (size_t i = 0; i < std::size(contents); ++i) {
    SCOPED_TRACE(::testing::Message() << "content " << i);
    const std::string path = Path("page" + std::to_string(i) + ".html");
    SaveFileText(path, contents[i]);
    EXPECT_EQ(ReadFileBytes(path), contents[i]);
    std::string text;
    ASSERT_TRUE(LoadFileText(path, text));
    EXPECT_EQ(text, contents[i]);
  }
  // The exact list shows that no temporary file is left beside the pages.
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"page0.html", "page1.html", "page2.html"}));
}

TEST_F(TextUtilsFile, SaveReplacesAFileAndKeepsItsPermissions) {
  // None of these is 0644, the usual mode of a new file, so a replacement made with default
  // permissions would be noticed.
  for (const mode_t mode : {0640, 0600, 0755, 0604}) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
    const std::string path = Path("page.html");
    // If the file were overwritten without being shortened, the tail of this longer text would
    // remain.
    WriteFileBytes(path, "a much longer old content than the new one");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    SaveFileText(path, "new");
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(Mode(path), mode);
    EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"page.html"});
  }
}

// Also an administrator, for whom access() allows everything, is refused a
// file or folder without any write permission bit.
TEST_F(TextUtilsFile, SaveRefusesFilesAndFoldersThatNobodyMayWrite) {
  const std::string path = Path("page.html");
  WriteFileBytes(path, "old");
  // With 0 the file cannot even be read, yet the error must still be EACCES and the mode must stay
  // as set.
  for (const mode_t mode : {0444, 0400, 0}) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    try {
      SaveFileText(path, "new");
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorNumber, EACCES);
    }
    EXPECT_EQ(Mode(path), mode);
    // Opens the file up again so that its old content can be read back.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(ReadFileBytes(path), "old");
  }

  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  // A folder without write permission refuses both replacing a file and making a new one.
  for (const std::string name : {"page.html", "new.html"}) {
    SCOPED_TRACE(name);
    try {
      SaveFileText(Path(name), "new");
      ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorNumber, EACCES);
    }
  }
  // Has to be undone before the test ends, because files in a folder without write permission
  // cannot be removed by an ordinary user.
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"page.html"});
  SaveFileText(path, "new");  // writable again
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(TextUtilsFile, SaveThroughASymbolicLinkChangesItsTarget) {
  ASSERT_TRUE(std::filesystem::create_directory(Path("pages")));
  WriteFileBytes(Path("pages/real.html"), "old");
  ASSERT_EQ(::chmod(Path("pages/real.html").c_str(), 0640), 0);
  // A relative target counts from the folder of the link, not from the working directory, so the
  // save must resolve it there.
  ASSERT_EQ(::symlink("pages/real.html", Path("link.html").c_str()), 0);
  ASSERT_EQ(::symlink("link.html", Path("link-to-link.html").c_str()), 0);

  for (const std::string name : {"link.html", "link-to-link.html"}) {
    SCOPED_TRACE(name);
    // The text names the link, so the second save cannot pass on what the first one wrote.
    SaveFileText(Path(name), "new via " + name);
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name)));
    EXPECT_EQ(ReadFileBytes(Path("pages/real.html")), "new via " + name);
    EXPECT_EQ(Mode(Path("pages/real.html")), 0640u);
  }
  // The link still holds its relative target as written, not a resolved path.
  EXPECT_EQ(std::filesystem::read_symlink(Path("link.html")), "pages/real.html");
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"link-to-link.html", "link.html", "pages"}));
  // Only the page itself is in the target's folder, so no temporary file is left there either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("pages")),
                          std::filesystem::directory_iterator()),
            1);
}

// /dev/stdout leads to /proc/self/fd/1, which names the open file, not a
// path: the save goes into that open file, after what it holds, as into a
// device, and neither the file nor a link on the way is replaced.
TEST_F(TextUtilsFile, SaveThroughAProcLinkAppendsToTheOpenFile) {
  WriteFileBytes(Path("report.txt"), "report\n");
  const int fd = ::open(Path("report.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path("report.txt").c_str(), &before), 0);
  const std::string procLink = "/proc/self/fd/" + std::to_string(fd);
  ASSERT_EQ(::symlink(procLink.c_str(), Path("stdout").c_str()), 0);
  SaveFileText(Path("stdout"), "via link\n");
  SaveFileText(procLink, "direct\n");
  ::close(fd);
  struct stat after {};
  ASSERT_EQ(::stat(Path("report.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(Path("report.txt")), "report\nvia link\ndirect\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("stdout")));
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"report.txt", "stdout"}));
}

// The link points to nothing at first; the save must create the target and not put a plain file in
// place of the link.
TEST_F(TextUtilsFile, SaveThroughALinkToAFileNotMadeYetCreatesIt) {
  ASSERT_EQ(::symlink("new.html", Path("link.html").c_str()), 0);
  SaveFileText(Path("link.html"), "first");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.html")));
  EXPECT_EQ(ReadFileBytes(Path("new.html")), "first");
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"link.html", "new.html"}));
}

// The rename would give the other names of a hard link the old text, and
// a file of another owner to the saving user: both are written in place.
TEST_F(TextUtilsFile, SaveKeepsHardLinksAndTheOwner) {
  const std::string path = Path("page.html");
  WriteFileBytes(path, "old text, longer than the new");
  ASSERT_EQ(::link(path.c_str(), Path("other-name.html").c_str()), 0);
  const TFileIdentity before = FileIdentity(path);
  const TFileIdentity written = SaveFileText(path, "new");
  EXPECT_EQ(ReadFileBytes(Path("other-name.html")), "new");
  EXPECT_EQ(written.Inode, before.Inode);
  EXPECT_EQ(written, FileIdentity(path));
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"other-name.html", "page.html"}));

  // An administrator saving a user's page keeps its owner; giving a file
  // away takes an administrator.
  if (::geteuid() != 0) return;
  const std::string owned = Path("owned.html");
  WriteFileBytes(owned, "old");
  ASSERT_EQ(::chown(owned.c_str(), 12345, 12345), 0);
  SaveFileText(owned, "new");
  struct stat st {};
  ASSERT_EQ(::stat(owned.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 12345u);
  EXPECT_EQ(ReadFileBytes(owned), "new");
}

// A name of 255 bytes saves: the temporary name is shortened to fit. A
// temporary a killed save left is removed by the next save of its file
// once its writer is gone, and the temporaries of other files stay.
TEST_F(TextUtilsFile, TemporariesFitAndStaleOnesOfTheFileGo) {
  std::string name;
  for (int i = 0; i < 83; ++i) name += "あ";  // 249 bytes
  name += ".html";
  SaveFileText(Path(name), "new");
  EXPECT_EQ(ReadFileBytes(Path(name)), "new");

  const std::string stale = TemporaryName("page.html", 999999999, 3);
  const std::string live = TemporaryName("page.html", ::getppid(), 4);
  const std::string otherFile = TemporaryName("other.html", 999999999, 5);
  for (const std::string& temporary : {stale, live, otherFile}) WriteFileBytes(Path(temporary), "part");
  SaveFileText(Path("page.html"), "new");
  EXPECT_FALSE(std::filesystem::exists(Path(stale)));
  EXPECT_TRUE(std::filesystem::exists(Path(live)));
  EXPECT_TRUE(std::filesystem::exists(Path(otherFile)));
}

TEST_F(TextUtilsFile, FailedSavesRaiseAndLeaveNothingBehind) {
  try {
    SaveFileText(Path("missing/page.html"), "x");
    ADD_FAILURE() << "no EInOutError";
  } catch (const EInOutError& e) {
    // The missing folder is not created on the way; the system's error is passed on.
    EXPECT_EQ(e.ErrorNumber, ENOENT);
  }
  EXPECT_TRUE(temp_.Entries().empty());

  // The rename over a folder fails only after the temporary file is written.
  ASSERT_TRUE(std::filesystem::create_directory(Path("folder.html")));
  // The error number is left open here; what counts is that the folder survives and nothing is
  // added beside it.
  EXPECT_THROW(SaveFileText(Path("folder.html"), "x"), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.html")));
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"folder.html"});

  // Links that lead round in a circle name no file; both links stay.
  ASSERT_EQ(::symlink("b.html", Path("a.html").c_str()), 0);
  ASSERT_EQ(::symlink("a.html", Path("b.html").c_str()), 0);
  // Following the links has to stop with an error rather than go round forever.
  EXPECT_THROW(SaveFileText(Path("a.html"), "x"), EInOutError);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("a.html")));
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"a.html", "b.html", "folder.html"}));
}

}  // namespace
}  // namespace tarvel
