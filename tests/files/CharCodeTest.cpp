#include "files/CharCode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

bool IsWellFormedUtf8(std::string_view text) {
  try {
    EncodeText(text, ccUTF8);
    return true;
  } catch (const ETextEncodeError&) {
    return false;
  }
}

TEST(CharCodeDetect, FollowsTheScanRules) {
  const std::string ascii600(600, 'a');
  struct Case {
    std::string bytes;
    TCharCode expected;
  };
  const Case cases[] = {
      {"", ccNone},
      {"<p>plain</p>\r\n", ccNone},
      {"a\x1B(Bb\x1B$(D", ccNone},  // no ESC $ B or ESC $ @
      {"a\x1B$Bxy", ccJIS},
      {"\x1B$B", ccJIS},
      {"a\x1B$@xy", ccJISOld},
      {"a\x1B$", ccNone},
      // The binary pre-scan: the first 512 bytes but the last one.
      {std::string("a\0b"sv), ccBinary},
      {"\xFFxyz", ccBinary},
      {std::string("ab\0"sv), ccNone},
      {"ab\x07", ccNone},
      {"a\x08z", ccNone},
      // The main scan sees later bytes only until a decisive one.
      {ascii600 + "\x01z", ccNone},  // bytes below 0x08 past the pre-scan are text
      {ascii600 + std::string("\0z"sv), ccNone},
      {ascii600 + "\xFFz", ccBinary},
      {"\x82\xA0" + ascii600 + std::string("\0x"sv), ccSJIS},
      {"\x93\xFA\x96\x7B\x8C\xEA", ccSJIS},  // Shift_JIS 日本語
      {"\xC6\xFC\xCB\xDC\xB8\xEC", ccEUC},   // EUC-JP 日本語
      {"\xA4\xA2\xA4\xA4", ccAmbiguous},     // EUC-JP あい
      {"\xB1\xB2\xB3", ccAmbiguous},         // Shift_JIS ｱｲｳ
      {"\x8E\xB1", ccAmbiguous},             // EUC-JP ｱ
      {"\x8E\x40", ccSJIS},
      {"\x8E\xFDz", ccLatin1},  // 7-bit text with stray bytes
      {"\xA4\xF0", ccEUC},
      {"\xA4\x9F", ccSJIS},
      {"\xA4\xA0z", ccLatin1},
      {"\xA4\xE0\x41\x81", ccSJIS},  // the look-ahead
      {"\xA4\xE0\x41\xFD", ccEUC},
      {"\xA4\xE0\x41\x9D", ccAmbiguous},
      {"\xA4\xE0\x1B$Bxy", ccAmbiguous},  // it passes over the byte that ends it
      {"\xA4\xE0 \x81\x40", ccSJIS},      // and the scan goes on after it
      {"\xE0\x40", ccSJIS},
      {"\xE0\xFD", ccEUC},
      {"\xE0\xA1", ccAmbiguous},
      {"\xF0\xA1", ccEUC},
      {"\xA4\xA2\xF0z", ccEUC},  // a later decisive byte overrides ambiguity
      {"\x80\xA0z", ccLatin1},
      {"z\x81", ccLatin1},  // a lead byte as the last byte is not looked at
      {"caf\xE9 ", ccLatin1},
      // UTF-8 unless an ISO-2022-JP escape decides.
      {"日本語", ccUTF8},
      {"\xEF\xBB\xBFxyz", ccUTF8},
      {"\xEF\xBB\xBF", ccUTF8},
      {"\xEF\xBB\xBF\x93\xFA", ccUTF8},  // the byte-order mark alone decides
      {"a\x1B$B日本", ccJIS},
      {"日本\x1B$B", ccUTF8},  // the scan stopped at 日 before the escape
      {ascii600 + "\x01日本", ccUTF8},
      {"\xFF日本", ccBinary},
      {"日本\xFF", ccSJIS},                  // not UTF-8 as a whole
      {"\xED\xA0\x80\xE6\x97\xA5", ccSJIS},  // a surrogate is no UTF-8
      {"\xC0\xAF", ccAmbiguous},             // nor is an overlong form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes.substr(0, 40)));
    EXPECT_EQ(static_cast<int>(DetectCharCode(c.bytes)), static_cast<int>(c.expected));
  }
}

// As a browser reads a page: its own declaration decides where its bytes are
// well formed in the code it names.
TEST(CharCodeDetect, TheDeclaredCodeDecidesWhereTheBytesAreValidInIt) {
  const std::string eucKana = "\xA4\xA2\xA4\xA4\xA5\xA2";  // あいア, also Shift_JIS ､｢､､･｢
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  struct Case {
    std::string bytes;
    TCharCode expected;
  };
  const Case cases[] = {
      {meta + "EUC-JP\">" + eucKana, ccEUC},
      {meta + "x-euc-jp\">" + eucKana, ccEUC},
      {"<META CHARSET='euc-jp'>" + eucKana, ccEUC},
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<html>" + eucKana, ccEUC},
      {"<!-- <meta charset=utf-8> -->\n<meta charset=\"euc-jp\">" + eucKana, ccEUC},
      {eucKana, ccAmbiguous},  // no declaration: the byte rules
      {"<meta charset=klingon>" + eucKana, ccAmbiguous},
      {"<body><meta charset=euc-jp>" + eucKana, ccAmbiguous},  // only the head declares
      {"<meta charset=Shift_JIS>" + eucKana, ccSJIS},
      {"<meta charset=Windows-31J>\x93\xFA", ccSJIS},
      {"<meta charset=Shift_JIS>\xA0", ccLatin1},  // not valid Shift_JIS: the byte rules
      {"<meta charset=Shift_JIS>日本", ccSJIS},  // UTF-8 bytes, yet valid Shift_JIS
      {"<meta charset=Shift_JIS>あ", ccUTF8},    // ending in a lead byte
      {"<meta charset=EUC-JP>\x93\xFA", ccSJIS},
      {"<meta charset=EUC-JP>\x8F\xA2\xED", ccEUC},  // JIS X 0212, which the scan takes for Shift_JIS
      {"<meta charset=EUC-JP>\x8F\xA2", ccSJIS},
      {"<meta charset=EUC-JP>plain", ccEUC},  // a save writes what the page declares
      {"<meta charset=iso-2022-jp>\x1B$BF|\x1B(B", ccJIS},
      {"<meta charset=iso-2022-jp>\x1B$@F|\x1B(J", ccJISOld},
      {"<meta charset=iso-2022-jp>\xA4\xA2", ccAmbiguous},
      {"<meta charset=utf-8>plain", ccUTF8},
      {"<meta charset=utf-8>\x1B$B日本", ccUTF8},
      {"<meta charset=utf-8>\x93\xFA", ccSJIS},
      {"<meta charset=ISO-8859-1>caf\xE9 \xE0 la", ccLatin1},
      {"<meta charset=windows-1252>\x93quoted\x94", ccLatin1},
      {"<meta charset=us-ascii>\xA0", ccLatin1},
      {"\xEF\xBB\xBF<meta charset=Shift_JIS>\x93\xFA", ccUTF8},  // the byte-order mark first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes));
    EXPECT_EQ(static_cast<int>(DetectCharCode(c.bytes)), static_cast<int>(c.expected));
  }
}

// The detection's answer lets the decoding keep the bytes unexamined, so it
// must never call bytes well-formed that are not.
TEST(CharCodeDetect, TellsWhetherTheBytesAreWellFormedUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"abc", true},
      {"日本語", true},
      {"\xEF\xBB\xBF日本", true},
      {"\xEF\xBB\xBF\x93\xFA", false},  // read as UTF-8 for the mark, yet not well-formed
      {"日本\xFF", false},
      {"日本\xE6\x97", false},  // cut short at the end
      {"\xED\xA0\x80", false},
      {"\x93\xFA\x96\x7B", false},
      {"a\x1B$B日本", false},  // an escape decides before any look at UTF-8
      {"\xFF日本", false},
  };
  for (const auto& [bytes, wellFormed] : cases) {
    SCOPED_TRACE(Escaped(bytes));
    bool found = !wellFormed;
    DetectCharCode(bytes, &found);
    EXPECT_EQ(found, wellFormed);
  }
}

TEST(CharCodeLineBreak, DetectsTheFirstKind) {
  const std::pair<std::string_view, TLineBreakKind> cases[] = {
      {"", lbNone},  {"abc", lbNone}, {"a\r\nb\nc", lbCRLF}, {"a\nb\r\n", lbLF}, {"a\rb\r\n", lbCR},
      {"a\r", lbCR}, {"\n", lbLF},    {"\r\n", lbCRLF},      {"\r\r\n", lbCR},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(Escaped(bytes));
    EXPECT_EQ(DetectLineBreak(bytes), expected);
  }
}

TEST(CharCodeLineBreak, TellsWhetherEveryBreakIsOfOneKind) {
  const struct {
    std::string_view bytes;
    TLineBreakKind kind;
    bool expected;
  } cases[] = {
      {"", lbNone, true},        {"abc", lbNone, true},       {"a\nb", lbNone, false},
      {"a\rb", lbNone, false},   {"a\nb\n", lbLF, true},      {"a\nb\r\n", lbLF, false},
      {"a\rb\r", lbCR, true},    {"\r\r\n", lbCR, false},     {"a\r\nb\r\n", lbCRLF, true},
      {"\r\n\n", lbCRLF, false}, {"\r\n\r", lbCRLF, false},   {"\n\r", lbCRLF, false},
      {"\r\r\n", lbCRLF, false}, {"\r\n\n\r", lbCRLF, false}, {"abc", lbCRLF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes) + " as " + std::to_string(c.kind));
    EXPECT_EQ(HasOnlyLineBreaks(c.bytes, c.kind), c.expected);
  }
}

TEST(CharCodeLineBreak, ConvertsEveryBreakSoNoneIsGainedOrLost) {
  struct Case {
    std::string_view bytes;
    TLineBreakKind target;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a\nb\r\nc\rd", lbCRLF, "a\r\nb\r\nc\r\nd"},
      {"a\nb\r\nc\rd", lbLF, "a\nb\nc\nd"},
      {"a\nb\r\nc\rd", lbCR, "a\rb\rc\rd"},
      {"\r\r\n\n\n\r", lbLF, "\n\n\n\n\n"},
      {"\r\n\r\n", lbCRLF, "\r\n\r\n"},
      {"\n\r", lbCRLF, "\r\n\r\n"},  // LF CR is two breaks
      {"a\nb\r", lbNone, "a\nb\r"},
      {"", lbLF, ""},
      {"abc", lbCR, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes) + " to " + std::to_string(c.target));
    EXPECT_EQ(ConvertLineBreak(c.bytes, c.target), c.expected);
  }
}

struct CodedCase {
  std::string_view bytes;
  TCharCode code;
  std::string_view text;
  TJisReturn jisReturn = jrAscii;
};

TEST(CharCodeDecode, ReadsEachCodeAndTurnsInvalidBytesIntoReplacements) {
  const CodedCase cases[] = {
      {"\x93\xFA\x96\x7B\x8C\xEA", ccSJIS, "日本語"},
      {"\\~\x81\x5F", ccSJIS, "\\~＼"},  // Windows-31J: 0x5C and 0x7E stay ASCII
      {"\xB1\xDF", ccSJIS, "ｱﾟ"},
      {"\xF0\x40", ccSJIS, "\uE000"},      // user-defined area
      {"\x87\x90\x81\xE0", ccSJIS, "≒≒"},  // NEC and JIS code of one character
      {"a\x80z\xA0\xFD", ccSJIS, "a\uFFFDz\uFFFD\uFFFD"},
      {"\x85\x40x", ccSJIS, "\uFFFDx"},    // an undefined pair is one character
      {"\x82\r\n", ccSJIS, "\uFFFD\r\n"},  // a stray lead byte keeps the line break
      {"\xC6\xFC\xCB\xDC\xB8\xEC", ccEUC, "日本語"},
      {"\x8E\xB1", ccEUC, "ｱ"},
      // JIS X 0212, also where Windows-31J lacks the character.
      {"\x8F\xA2\xB7\x8F\xA2\xED\x8F\xB0\xA1\x8F\xAB\xA2", ccEUC, "～©丂à"},
      {"\xA1\xC1\xA1\xC0", ccEUC, "～＼"},                   // the cells read as in Shift_JIS
      {"\xAD\xA1\xAD\xB6\xAD\xEA\xAD\xE2", ccEUC, "①Ⅱ㈱№"},  // NEC's row 13
      {"\xFC\xF1\xF9\xA1", ccEUC, "ⅰ纊"},                    // NEC's copies of IBM's extensions
      {"a\xA9\xA1z\xFE\xFE", ccEUC, "a\uFFFDz\uFFFD"},
      {"\x8E\x41", ccEUC, "\uFFFDA"},
      {"\xA4\n\xFF", ccEUC, "\uFFFD\n\uFFFD"},
      {"\x80\x9F", ccEUC, "\uFFFD\uFFFD"},
      {"\x1B$BF|K\\8l\x1B(J", ccJIS, "日本語"},
      {"a\x1B$B$\"\x1B(Bb", ccJIS, "aあb"},
      {"\x1B$@$\"\x1B(J", ccJISOld, "あ"},
      {"\x1B$B$\"\r\n$$\x1B(J", ccJIS, "あ\r\nい"},  // a line break inside a run
      {"\x1B$B$\"", ccJIS, "あ"},
      {"\x1B$B)!\x1B(J", ccJIS, "\uFFFD"},
      {"\x1B$B-!-j!A\x1B(B", ccJIS, "①㈱～"},
      {"\x1B$B$\x1B(Ja", ccJIS, "\uFFFDa"},
      {"\x1B$B$\xA2\x1B(J", ccJIS, "\uFFFD"},
      {"a\xA4\xA2", ccJIS, "a\uFFFD\uFFFD"},
      {"\x1B[1m", ccJIS, "\x1B[1m"},  // other escapes stay in the text
      {"\x1B$B\x1BNa$\"\x1B(J", ccJIS, "\x1BNaあ"},
      {"\x1B(I12", ccJIS, "12"},
      {"\x1B$BF|\x1B(\r\nx\x1B$\r\n", ccJIS, "日\r\nx\r\n"},  // a switch cut by a line break
      {"日本", ccUTF8, "日本"},
      {"a\x80z", ccNone, "a\uFFFDz"},
      {"caf\xE9\xA0\x80\xFF", ccLatin1, "café\u00A0\u0080ÿ"},
      {"\xE6\x97z", ccUTF8, "\uFFFDz"},
      {"\xED\xA0\x80", ccUTF8, "\uFFFD\uFFFD\uFFFD"},
      {"\xC0\xAF", ccUTF8, "\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", ccUTF8, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"", ccSJIS, ""},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes) + " as " + std::to_string(c.code));
    EXPECT_EQ(DecodeText(c.bytes, c.code), c.text);
  }
}

// A page with them can still be checked and edited.
TEST(CharCodeDecode, ReadsNulBytesAndTextsCutInsideACharacterOrEscapeAsReplacements) {
  const CodedCase cases[] = {
      {"a\0b"sv, ccSJIS, "a\uFFFDb"},       {"a\0b"sv, ccEUC, "a\uFFFDb"},
      {"a\0\0"sv, ccJIS, "a\uFFFD\uFFFD"},  {"\0日"sv, ccUTF8, "\uFFFD日"},
      {"a\0b"sv, ccNone, "a\uFFFDb"},       {"\xE9\0"sv, ccLatin1, "é\uFFFD"},
      {"ab\x82", ccSJIS, "ab\uFFFD"},       {"ab\xA4", ccEUC, "ab\uFFFD"},
      {"\x8E", ccEUC, "\uFFFD"},            {"\x8F\xB0", ccEUC, "\uFFFD"},
      {"\x1B$B$", ccJIS, "\uFFFD"},         {"a\x1B", ccJIS, "a\uFFFD"},
      {"a\x1B$", ccJISOld, "a\uFFFD"},      {"\x1B$BF|\x1B(", ccJIS, "日\uFFFD"},
      {"\xE6\x97", ccUTF8, "\uFFFD"},      {"abc\xE6", ccNone, "abc\uFFFD"},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(Escaped(c.bytes) + " as " + std::to_string(c.code));
    bool encodesBack = true;
    EXPECT_EQ(DecodeText(c.bytes, c.code, &encodesBack), c.text);
    EXPECT_FALSE(encodesBack);
  }
}

// Checks DecodeText's answer against what a save finds out by encoding the
// text; returns it.
bool EncodesBack(std::string_view bytes, TCharCode code) {
  bool encodesBack = false;
  const std::string text = DecodeText(bytes, code, &encodesBack);
  bool encodedBack = false;
  try {
    encodedBack = EncodeText(text, code, JisReturnOf(bytes)) == bytes;
  } catch (const ETextEncodeError&) {
  }
  EXPECT_EQ(encodesBack, encodedBack);
  return encodesBack;
}

TEST(CharCodeRoundTrip, AnswersAsEncodingTheTextWould) {
  const std::pair<std::string_view, bool> sjis[] = {
      {"\x93\xFA\x96\x7B text\r\n\\~", true},
      {"\xB1\xDF\x81\x60", true},  // half-width katakana, 〜
      {"\xF0\x40\xFA\x40\x87\x40", true},  // user-defined area, IBM extension, ①
      {"\x87\x90", false},         // ≒ comes back as 0x81E0
      {"\xED\x40", false},         // NEC's copy of an IBM extension
      {"\x85\x40", false},         // undefined pair
      {"a\x80z", false},
      {"\x82\r\n", false},  // a stray lead byte
      {"\xA0", false},
      {"\xFD", false},
  };
  const std::pair<std::string_view, bool> euc[] = {
      {"\xC6\xFC\xCB\xDC\r\n", true},
      {"\x8E\xB1\xA1\xC1", true},          // half-width katakana, ～
      {"\xAD\xA1\xFC\xF1", true},          // ① and NEC's ⅰ, which Shift_JIS writes as IBM's
      {"\x8F\xA2\xB7", false},             // JIS X 0212's ～ is written as JIS X 0208's
      {"\x8F\xB0\xA1\x8F\xAB\xA2", true},  // no Windows-31J character: kept as read
      {"\xAD\xF0", false},                 // ≒ comes back as 0xA2E2
      {"\x80\x9F", false},
      {"\xA9\xA1", false},
      {"\x8E\x41", false},
      {"\xA0z", false},
      {"\xFF", false},
  };
  const std::pair<std::string_view, bool> jis[] = {
      {"\x1B$BF|K\\\x1B(J", true},
      {"\x1B$BF|K\\\x1B(B~", true},
      {"\x1B$BF|\x1B(J\r\n\x1B$BK\\\x1B(J", true},
      {"a\x1B[1mb", true},  // an escape kept as text
      {"\x1B$B%\"\x1B(J", true},
      {"\x1B$B-!\x1B(B", true},          // NEC's row 13
      {"\x1B$BF|\x1B(BK\x1B$BK\\\x1B(J", false},  // both closing escapes
      {"\x1B$@F|\x1B(J", false},         // another opening one
      {"\x1B$BF|K\\", false},            // a run left open
      {"\x1B$B\x1B(J", false},           // an empty run
      {"\x1B$B$\"\r\n$$\x1B(J", false},  // a line break inside a run
      {"\x1B$BF|\x1BNx\x1B(J", false},   // an escape kept as text inside a run
      {"\x1B(I12", false},
      {"\x1B$B)!\x1B(J", false},  // undefined pair
      {"a\xA4\xA2", false},
  };
  const std::pair<std::string_view, bool> utf8[] = {
      {"", true},
      {"日本\r\n", true},
      {"\xEF\xBB\xBF日本", true},  // the byte-order mark is text here
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"a\x80z", false},
  };
  const std::pair<std::string_view, bool> latin1[] = {
      {"caf\xE9\r\n\xA0\x80\xFF", true},
      {"", true},
  };
  const auto check = [](TCharCode code, const auto& cases) {
    for (const auto& [bytes, expected] : cases) {
      SCOPED_TRACE(Escaped(bytes) + " as " + std::to_string(code));
      EXPECT_EQ(EncodesBack(bytes, code), expected);
    }
  };
  check(ccSJIS, sjis);
  check(ccEUC, euc);
  check(ccJIS, jis);
  check(ccUTF8, utf8);
  check(ccNone, utf8);
  check(ccLatin1, latin1);
}

// glibc's reading of a whole text, with no error allowed.
class IconvReader {
 public:
  explicit IconvReader(const char* code) : cd_(::iconv_open("UTF-8", code)) {}
  ~IconvReader() { ::iconv_close(cd_); }
  IconvReader(const IconvReader&) = delete;
  IconvReader& operator=(const IconvReader&) = delete;

  // Nothing when iconv finds an error or the end cuts a character.
  std::optional<std::string> Read(std::string_view bytes) {
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    char* at = out.data();
    size_t inLeft = bytes.size(), outLeft = out.size();
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd_, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

// Each pair of bytes between characters that come back, so that a unit read
// apart from its neighbours shows: the text is glibc's Windows-31J reading of
// the whole where it has one, and the answer is that of encoding.
TEST(CharCodeRoundTrip, EveryShiftJisUnitReadsAndAnswersAsTheWholeText) {
  const std::string_view around = "\xB0\xA1";  // ｰ｡
  IconvReader whole("CP932");
  int back = 0;
  for (int first = 0x80; first <= 0xFF; ++first) {
    for (int second = 0x01; second <= 0xFF; ++second) {
      const char unit[] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string bytes = std::string(around) + std::string(unit, 2) + std::string(around);
      SCOPED_TRACE(Escaped(bytes));
      back += EncodesBack(bytes, ccSJIS);
      if (const std::optional<std::string> reading = whole.Read(bytes)) {
        EXPECT_EQ(DecodeText(bytes, ccSJIS), *reading);
      }
    }
  }
  EXPECT_GT(back, 7000);  // JIS X 0208 and more
}

// The three codes are one set of JIS X 0208 cells: each of rows 1 to 94
// reads in EUC-JP and ISO-2022-JP as its Shift_JIS bytes read in
// Windows-31J, and comes back wherever it does in Shift_JIS or Shift_JIS
// writes the character into another cell of those rows.
TEST(CharCodeRoundTrip, EveryJisCellReadsAsItsShiftJisCell) {
  int back = 0;
  for (unsigned row = 1; row <= 94; ++row) {
    for (unsigned cell = 1; cell <= 94; ++cell) {
      const unsigned s1 = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
      const unsigned s2 = row % 2 == 1 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
      const std::string sjis = {static_cast<char>(s1), static_cast<char>(s2)};
      const std::string euc = {static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
      const std::string jis = "\x1B$B" + std::string{static_cast<char>(row + 0x20),
                                                     static_cast<char>(cell + 0x20)} +
                              "\x1B(B";
      SCOPED_TRACE(Escaped(sjis));
      const std::string text = DecodeText(sjis, ccSJIS);
      EXPECT_EQ(DecodeText(euc, ccEUC), text);
      EXPECT_EQ(DecodeText(jis, ccJIS), text);
      const bool eucBack = EncodesBack(euc, ccEUC);
      EXPECT_EQ(EncodesBack(jis, ccJIS), eucBack);
      if (EncodesBack(sjis, ccSJIS)) {
        EXPECT_TRUE(eucBack);
      }
      back += eucBack;
    }
  }
  EXPECT_GT(back, 7000);
}

// Every JIS X 0212 code reads as its character. Those Windows-31J lacks are
// written back as their three bytes, and refused by the other codes; the
// others Shift_JIS holds (IBM's extensions hold some of the ideographs).
TEST(CharCodeDecode, EucJisX0212ReadsAsItsCharactersAndTheirsSaveBack) {
  IconvReader euc("EUC-JP");
  int own = 0;
  for (int second = 0xA1; second <= 0xFE; ++second) {
    for (int third = 0xA1; third <= 0xFE; ++third) {
      const std::string unit = {'\x8F', static_cast<char>(second), static_cast<char>(third)};
      SCOPED_TRACE(Escaped(unit));
      const std::string text = DecodeText(unit, ccEUC);
      const std::optional<std::string> read = euc.Read(unit);
      EXPECT_EQ(text, read.value_or("\uFFFD"));
      if (!read) continue;
      bool inSjis = true;
      try {
        EncodeText(text, ccSJIS);
      } catch (const ETextEncodeError&) {
        inSjis = false;
      }
      if (inSjis) continue;
      ++own;
      EXPECT_EQ(Escaped(EncodeText(text, ccEUC)), Escaped(unit));
      EXPECT_THROW(EncodeText(text, ccJIS), ETextEncodeError);
    }
  }
  EXPECT_GT(own, 5000);
}

TEST(CharCodeEncode, WritesEachCodeByItsRules) {
  const CodedCase cases[] = {
      {"\x1B$BF|K\\8l\x1B(B", ccJIS, "日本語"},
      {"a\x1B$BF|\x1B(Bb", ccJIS, "a日b"},
      {"\x1B$BF|\x1B(B\r\n\x1B$BK\\\x1B(B", ccJIS, "日\r\n本"},
      {"\x1B$BF|\x1B(B\n", ccJIS, "日\n"},
      {"\x1B$BF|\x1B(J~", ccJIS, "日~", jrRoman},  // the file's own return sequence
      {"\x1B$B$\"\x1B(B", ccJISOld, "あ"},         // always announced with ESC $ B
      {"\x1B$B%\"%$\x1B(B", ccJIS, "ｱｲ"},
      // Half-width katakana become full-width, with their sound marks
      // merged where JIS X 0208 has the letter: ガ パ バ ヴ, but ワ゛.
      {"\x1B$B%,%Q%P%t%o!+\x1B(B", ccJIS, "ｶﾞﾊﾟﾊﾞｳﾞﾜﾞ"},
      {"\x1B$B!+%\"!,!,\x1B(B", ccJIS, "ﾞｱﾟﾟ"},
      {"", ccJIS, ""},
      {"\xC6\xFC\xCB\xDC\x8E\xB1\x8E\xDE", ccEUC, "日本ｱﾞ"},
      // JIS X 0212 where Windows-31J lacks the character, between others.
      {"a\x8F\xAB\xA2\xC6\xFC\x8F\xB0\xA1\x8F\xB0\xA1\r\n", ccEUC, "aà日丂丂\r\n"},
      // Windows-31J's characters in rows 1 to 94, IBM's extensions in NEC's
      // cells or JIS X 0208's.
      {"\xAD\xA1\xAD\xB6\xAD\xEA\xAD\xE2\xFC\xF1\xA2\xCC\xA1\xC1", ccEUC, "①Ⅱ㈱№ⅰ￢〜"},
      {"\x1B$B-!-6|q\x1B(B", ccJIS, "①Ⅱⅰ"},
      {"\x93\xFA\x96\x7B\xB1\\~", ccSJIS, "日本ｱ\\~"},
      {"\x81\x60\x81\x60", ccSJIS, "〜～"},  // a wave dash typed on Linux saves too
      {"\x81\x5C\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA", ccSJIS, "—‖−¢£¬"},  // and these
      // Escape sequences that the reader keeps as text are written as they stand,
      // taken three bytes at a time as the reader takes them.
      {"\x1B$BF|\x1B(B\x1BNx", ccJIS, "日\x1BNx"},
      {"\x1BN\x1B$B", ccJIS, "\x1BN\x1B$B"},
      {"caf\xE9\xA0\x80\xFF", ccLatin1, "café\u00A0\u0080ÿ"},
      {"日本", ccUTF8, "日本"},
      {"日本", ccNone, "日本"},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.code));
    EXPECT_EQ(Escaped(EncodeText(c.text, c.code, c.jisReturn)), Escaped(c.bytes));
  }
}

TEST(CharCodeEncode, NamesTheFirstCharacterTheCodeCannotHoldAndItsLine) {
  struct Case {
    std::string_view text;
    TCharCode code;
    std::string_view character;
    int32_t line;
  };
  const Case cases[] = {
      {"a\r\nb\r\n𠮷x𠮷", ccSJIS, "𠮷", 3},
      {"x\r\n\uFFFD", ccEUC, "\uFFFD", 2},
      {"a\n\r丂", ccJIS, "丂", 3},  // JIS X 0212 is EUC-JP's, not ISO-2022-JP's
      {"日\r\nà", ccSJIS, "à", 2},
      {"ｱｶﾞ\r\n丂", ccJIS, "丂", 2},
      {"日本語😀", ccJIS, "😀", 1},
      {"ok\r\n\xE6\x97", ccUTF8, "\xE6", 2},
      {"\xFF", ccNone, "\xFF", 1},
      {"ｶﾞ\r\n\xFF", ccJIS, "\xFF", 2},
      {"\uE000\r\n", ccEUC, "\uE000", 1},  // the user-defined area lies beyond row 94
      {"a\r\n\uE757", ccJIS, "\uE757", 2},
      {"é\r\nx日", ccLatin1, "日", 2},
      // ¥ and ‾ would be written as "\" and "~"; the first of either kind of
      // failure is named.
      {"a\r\n¥", ccSJIS, "¥", 2},
      {"‾", ccEUC, "‾", 1},
      {"日¥", ccJIS, "¥", 1},
      {"𠮷¥", ccSJIS, "𠮷", 1},
      {"¥𠮷", ccEUC, "¥", 1},
      // An ESC that would be read as a switch of mode, or as cut off.
      {"a\x1B$Bb", ccJIS, "\x1B", 1},
      {"x\r\n\x1B(Jy", ccJIS, "\x1B", 2},
      {"\x1BN", ccJIS, "\x1B", 1},
      {"\x1BN日", ccJIS, "\x1B", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.text) + " as " + std::to_string(c.code));
    try {
      EncodeText(c.text, c.code);
      ADD_FAILURE() << "no ETextEncodeError";
    } catch (const ETextEncodeError& e) {
      EXPECT_EQ(e.Character, c.character);
      EXPECT_EQ(e.Line, c.line);
    }
  }
  try {
    EncodeText("a\r\nb\r\n𠮷", ccSJIS);
  } catch (const ETextEncodeError& e) {
    EXPECT_STREQ(e.what(), "3 行目の文字「𠮷」(U+20BB7) は Shift_JIS で保存できません");
  }
  try {
    EncodeText("\xE6", ccUTF8);
  } catch (const ETextEncodeError& e) {
    EXPECT_STREQ(e.what(), "1 行目のバイト 0xE6 は UTF-8 の文字ではありません");
  }
}

// A character of the Basic Multilingual Plane in UTF-8.
std::string Utf8(char16_t c) {
  std::string out;
  if (c < 0x80) return out += static_cast<char>(c);
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  return out += static_cast<char>(0x80 | (c & 0x3F));
}

// glibc writes a few characters as the bytes of others without reporting it:
// every character a code takes must read back as itself, but for the JIS X
// 0208 cells that Shift_JIS writes on purpose. The ranges are those outside
// the ideographs, which the tables map one to one.
TEST(CharCodeEncode, EveryCharacterACodeTakesReadsBack) {
  const std::map<std::string, std::string> sjisCells = {
      {"〜", "～"}, {"—", "―"}, {"‖", "∥"}, {"−", "－"}, {"¢", "￠"}, {"£", "￡"}, {"¬", "￢"}};
  const std::pair<char16_t, char16_t> ranges[] = {{1, 0x33FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFFFD}};
  for (const TCharCode code : {ccSJIS, ccEUC, ccJIS}) {
    int taken = 0;
    for (const auto& [first, last] : ranges) {
      for (char16_t c = first; c <= last; ++c) {
        if (code == ccJIS && c >= 0xFF61 && c <= 0xFF9F) continue;  // ISO-2022-JP widens them
        const std::string character = Utf8(c);
        std::string bytes;
        try {
          bytes = EncodeText(character, code);
        } catch (const ETextEncodeError&) {
          continue;
        }
        ++taken;
        const auto cell = sjisCells.find(character);
        EXPECT_EQ(DecodeText(bytes, code), cell == sjisCells.end() ? character : cell->second)
            << "U+" << std::hex << static_cast<int>(c) << " as " << std::dec << code;
      }
    }
    EXPECT_GT(taken, 500) << code;  // ASCII and the kana and symbols of JIS X 0208
  }
}

// Random texts of characters every code holds come back unchanged, and the
// ISO-2022-JP writer closes every run before CR, LF and 7-bit bytes.
TEST(CharCodeEncode, RandomTextsComeBackFromEveryCode) {
  const std::vector<std::string> common = {"a",  "Z",  " ",  "<p>", "\r\n", "\\", "~",  "日",
                                           "本", "ア", "ー", "＼",  "α",    "Я",  "、", "\t"};
  const std::vector<std::string> halfWidth = {"ｱ", "ｶ", "ﾊ", "ﾞ", "ﾟ", "｡"};
  std::mt19937 random(20261216);
  for (const TCharCode code : {ccSJIS, ccEUC, ccJIS, ccUTF8, ccNone}) {
    for (int i = 0; i < 300; ++i) {
      std::string text;
      for (int n = static_cast<int>(random() % 30); n > 0; --n) {
        if (code != ccJIS && random() % 5 == 0)
          text += halfWidth[random() % halfWidth.size()];
        else
          text += common[random() % common.size()];
      }
      SCOPED_TRACE(text + " as " + std::to_string(code));
      const std::string bytes = EncodeText(text, code);
      ASSERT_EQ(DecodeText(bytes, code), text);
      if (code != ccJIS) continue;
      bool run = false;
      for (size_t at = 0; at < bytes.size(); ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        ASSERT_LT(c, 0x80);
        if (c == 0x1B) {
          const std::string_view escape = std::string_view(bytes).substr(at, 3);
          ASSERT_TRUE(escape == "\x1B$B" || escape == "\x1B(B") << Escaped(bytes);
          run = escape == "\x1B$B";
          at += 2;
        } else if (run) {
          ASSERT_GE(c, 0x21) << Escaped(bytes);
        }
      }
      ASSERT_FALSE(run) << "a run left open: " << Escaped(bytes);
    }
  }
}

// The text and round-trip answer DecodeText gives for `bytes`, reading them
// in place or taking them over.
std::pair<std::string, bool> Reading(const std::string& bytes, TCharCode code,
                                                    bool takeOver) {
  bool encodesBack = false;
  std::string text = takeOver ? DecodeText(std::string(bytes), code, &encodesBack)
                              : DecodeText(std::string_view(bytes), code, &encodesBack);
  return std::pair(std::move(text), encodesBack);
}

TEST(CharCodeRobustness, RandomBytesNeverBreakTheReaders) {
  const std::vector<std::string> fragments = {
      "a",
      "\r",
      "\n",
      "\x1B",
      "$",
      "(",
      "B",
      "@",
      "J",
      "\x1B$B",
      "\x1B(J",
      "\x1B$@",
      "!",
      "~",
      "\x82",
      "\xA0",
      "\x8E",
      "\x8F",
      "\xA4\xA2",
      "\x93\xFA",
      "\xEF\xBB\xBF",
      "\xE6\x97\xA5",
      "\xE6",
      "\xFF",
      "\x80",
      std::string(1, '\0'),
  };
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    for (int n = static_cast<int>(random() % 40); n > 0; --n)
      bytes += random() % 6 == 0 ? std::string(1, static_cast<char>(random() % 256))
                                 : fragments[random() % fragments.size()];
    SCOPED_TRACE(Escaped(bytes));
    DetectCharCode(bytes);
    DetectLineBreak(bytes);
    EXPECT_EQ(ConvertLineBreak(ConvertLineBreak(bytes, lbLF), lbCRLF),
              ConvertLineBreak(bytes, lbCRLF));
    for (const TCharCode code : {ccSJIS, ccEUC, ccJIS, ccUTF8, ccNone, ccLatin1}) {
      const auto reading = Reading(bytes, code, false);
      ASSERT_TRUE(IsWellFormedUtf8(reading.first)) << "as " << code;
      ASSERT_EQ(Reading(bytes, code, true), reading) << "as " << code;
    }
  }
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

TEST(CharCodeEncode, NamesTheFirstCharacterASaveWritesAsAnother) {
  const auto first = FirstChangedOnSave("日本\r\nｶﾞｲﾄﾞ\r\nｱ", ccJIS);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Character, "ｶﾞ");
  EXPECT_EQ(first->Written, "ガ");
  EXPECT_EQ(first->Line, 2);
  EXPECT_EQ(first->Count, 4u);  // ｶﾞ ｲ ﾄﾞ ｱ
  // ﾜﾞ has no letter of its own: two characters, each widened.
  EXPECT_EQ(FirstChangedOnSave("ﾜﾞ", ccJISOld)->Written, "ワ");
  EXPECT_EQ(FirstChangedOnSave("ﾜﾞ", ccJISOld)->Count, 2u);
  EXPECT_EQ(FirstChangedOnSave("ｶﾞ", ccEUC), std::nullopt);
  EXPECT_EQ(FirstChangedOnSave("ｶﾞ", ccSJIS), std::nullopt);
  EXPECT_EQ(FirstChangedOnSave("日本語 ＡＢ", ccJIS), std::nullopt);
}

}  // namespace
}  // namespace tarvel
