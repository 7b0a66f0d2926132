#include "files/CharCode.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "parse/HErrors.h"
#include "parse/LineCounter.h"
#include "parse/TextUtils.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kStartRun = "\x1B$B";
constexpr std::string_view kEndRuns[] = {"\x1B(B", "\x1B(J"};  // by TJisReturn
constexpr const char* kIconvShiftJis = "CP932";
constexpr const char* kIconvEucJp = "EUC-JP";
// EUC-JP reads it as one invalid byte, so it stands for ISO-2022-JP bytes
// that are no character.
constexpr char kInvalidEuc = '\xFF';

unsigned char Byte(std::string_view text, size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool InRange(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// Long stretches are scanned eight bytes at a time.
constexpr uint64_t kOnes = 0x0101010101010101;

uint64_t WordAt(std::string_view text, size_t at) {
  uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// The first byte from `at` on that is not 7-bit, the size when none.
size_t SkipAscii(std::string_view text, size_t at) {
  while (at < text.size() && Byte(text, at) < 0x80)
    at += at + 8 <= text.size() && (WordAt(text, at) & (kOnes * 0x80)) == 0 ? 8 : 1;
  return at;
}

// Whether the eight bytes are all 7-bit and none is ESC.
bool IsPlainWord(uint64_t word) {
  const uint64_t escapes = word ^ (kOnes * 0x1B);  // a zero byte where ESC was
  return ((word | ((escapes - kOnes) & ~escapes)) & (kOnes * 0x80)) == 0;
}

// How many 7-bit bytes but ESC follow from `at` on.
size_t PlainRunLength(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && Byte(text, end) < 0x80 && text[end] != '\x1B')
    end += end + 8 <= text.size() && IsPlainWord(WordAt(text, end)) ? 8 : 1;
  return end - at;
}

// --- UTF-8 -------------------------------------------------------------------

// How many bytes from `at` begin a well-formed UTF-8 sequence, and how many
// the sequence needs; it is whole when both are equal. Stricter than
// Utf8SequenceLength, which is for stepping over text: overlong forms,
// surrogates and values above U+10FFFF are refused here, as iconv refuses
// them.
struct SequenceCheck {
  size_t valid;
  size_t needed;
};

SequenceCheck CheckSequence(std::string_view text, size_t at) {
  const unsigned char lead = Byte(text, at);
  if (lead < 0x80) return {1, 1};
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  size_t needed = 0;
  if (InRange(lead, 0xC2, 0xDF)) {
    needed = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    needed = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    needed = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1};
  }
  size_t valid = 1;
  for (; valid < needed && at + valid < text.size(); ++valid) {
    if (!InRange(Byte(text, at + valid), low, high)) break;
    low = 0x80;
    high = 0xBF;
  }
  return {valid, needed};
}

// The position of the first byte from `from` on that does not belong to a
// whole well-formed sequence, npos when there is none. `multiByte` is set
// when a multi-byte sequence was passed.
size_t FirstInvalidUtf8(std::string_view text, size_t from, bool& multiByte) {
  for (size_t at = from; at < text.size();) {
    if (Byte(text, at) < 0x80) {
      at = SkipAscii(text, at);
      continue;
    }
    const SequenceCheck sequence = CheckSequence(text, at);
    if (sequence.valid != sequence.needed) return at;
    multiByte = true;
    at += sequence.needed;
  }
  return std::string_view::npos;
}

char32_t CodePointOf(std::string_view sequence) {
  if (sequence.size() == 1) return static_cast<unsigned char>(sequence[0]);
  char32_t value = Byte(sequence, 0) & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) value = (value << 6) | (Byte(sequence, i) & 0x3F);
  return value;
}

// For characters from U+0080 to U+FFFF.
void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// ccNone, ccBinary, ccAmbiguous and ccUTF8 all read UTF-8.
bool ReadsUtf8(TCharCode code) {
  return code != ccJIS && code != ccJISOld && code != ccEUC && code != ccSJIS && code != ccLatin1;
}

// `valid` is set when no byte was replaced: the text is the bytes.
std::string DecodeUtf8(std::string_view bytes, bool& valid) {
  std::string out;
  size_t copied = 0;  // the bytes before it are in `out`
  bool multiByte = false;
  for (size_t at = FirstInvalidUtf8(bytes, 0, multiByte); at != std::string_view::npos;
       at = FirstInvalidUtf8(bytes, copied, multiByte)) {
    const SequenceCheck sequence = CheckSequence(bytes, at);
    if (out.empty()) out.reserve(bytes.size() + 16);
    out.append(bytes.substr(copied, at - copied)).append(kReplacement);
    copied = at + std::max<size_t>(sequence.valid, 1);
  }
  valid = copied == 0;
  if (valid) return std::string(bytes);
  out.append(bytes.substr(copied));
  return out;
}

// --- Save errors -------------------------------------------------------------

const char* CodeName(TCharCode code) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return "ISO-2022-JP";
    case ccEUC: return "EUC-JP";
    case ccSJIS: return "Shift_JIS";
    case ccLatin1: return "ISO-8859-1";
    default: return "UTF-8";
  }
}

// The 1-based line of the byte at `at`.
int32_t LineOf(std::string_view text, size_t at) {
  return TLineCounter(text).At(static_cast<int32_t>(std::min<size_t>(at, INT32_MAX))).Line;
}

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

[[noreturn]] void ThrowUnholdable(std::string_view text, size_t at, TCharCode code) {
  const int32_t line = LineOf(text, at);
  const std::string lineText = std::to_string(line);
  const SequenceCheck sequence = CheckSequence(text, at);
  if (sequence.valid != sequence.needed) {
    throw ETextEncodeError(FormatMessage("%s 行目のバイト 0x%s は UTF-8 の文字ではありません",
                                         {lineText, Hex(Byte(text, at), 2)}),
                           std::string(1, text[at]), line);
  }
  const std::string character(text.substr(at, sequence.needed));
  throw ETextEncodeError(
      FormatMessage("%s 行目の文字「%s」(U+%s) は %s で保存できません",
                    {lineText, character, Hex(CodePointOf(character), 4), CodeName(code)}),
      character, line);
}

[[noreturn]] void ThrowReplacement(std::string_view text, size_t at) {
  const int32_t line = LineOf(text, at);
  throw ETextEncodeError(
      FormatMessage(
          "%s "
          "行目の「%"
          "s」は読み込めなかったバイトの代わりです。そのまま保存すると元のバイトが失われます",
          {std::to_string(line), std::string(kReplacement)}),
      std::string(kReplacement), line);
}

std::string EncodeUtf8(std::string_view text) {
  bool multiByte = false;
  const size_t invalid = FirstInvalidUtf8(text, 0, multiByte);
  if (invalid != std::string_view::npos) ThrowUnholdable(text, invalid, ccUTF8);
  return std::string(text);
}

// --- iconv -------------------------------------------------------------------

// glibc loads and unloads a converter module at every iconv_open and
// iconv_close, under one lock that threads checking pages in parallel would
// queue on: each thread keeps the descriptors it has opened, reset to the
// initial state before each use. Conversions never nest, so one descriptor
// per pair serves.
iconv_t OpenConverter(const char* to, const char* from) {
  struct Entry {
    std::string to, from;
    iconv_t cd;
  };
  struct Cache {
    std::vector<Entry> entries;
    ~Cache() {
      for (const Entry& entry : entries) ::iconv_close(entry.cd);
    }
  };
  thread_local Cache cache;
  for (const Entry& entry : cache.entries) {
    if (entry.to == to && entry.from == from) {
      ::iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);
      return entry.cd;
    }
  }
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  cache.entries.push_back({to, from, cd});
  return cd;
}

// One glibc iconv conversion and the output it grows.
class Converter {
 public:
  Converter(const char* to, const char* from, size_t sizeHint) : cd_(OpenConverter(to, from)) {
    out_.resize(sizeHint + 16);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in` from `at` on. Returns 0 at its end; otherwise EILSEQ (a
  // sequence that is invalid or has no mapping) or EINVAL (one cut off by
  // the end), with `at` on that sequence.
  int Run(std::string_view in, size_t& at) {
    while (at < in.size()) {
      char* inPtr = const_cast<char*>(in.data() + at);
      size_t inLeft = in.size() - at;
      char* outPtr = out_.data() + used_;
      size_t outLeft = out_.size() - used_;
      const bool done = ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
      const int error = done ? 0 : errno;
      at = in.size() - inLeft;
      used_ = out_.size() - outLeft;
      if (error != E2BIG) return error;
      Reserve(out_.size());
    }
    return 0;
  }

  void Append(std::string_view bytes) {
    Reserve(bytes.size());
    std::memcpy(out_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  std::string Take() {
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  void Reserve(size_t room) {
    if (out_.size() - used_ < room) out_.resize(std::max(out_.size() * 2, used_ + room));
  }

  iconv_t cd_;
  std::string out_;  // its size is the room iconv may fill
  size_t used_ = 0;
};

// How many bytes one U+FFFD replaces where iconv stopped at an invalid
// sequence: a lead byte and a byte that may follow it count as one
// undefined character, anything else as one byte, so that a 7-bit byte after
// a stray lead byte is kept.
size_t InvalidLength(std::string_view bytes, size_t at, TCharCode code) {
  const unsigned char c = Byte(bytes, at);
  if (at + 1 == bytes.size()) return 1;
  const unsigned char d = Byte(bytes, at + 1);
  if (code == ccSJIS) {
    const bool lead = InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC);
    return lead && (InRange(d, 0x40, 0x7E) || InRange(d, 0x80, 0xFC)) ? 2 : 1;
  }
  if (c == 0x8F)  // a three-byte JIS X 0212 code
    return at + 2 < bytes.size() && InRange(d, 0xA1, 0xFE) &&
                   InRange(Byte(bytes, at + 2), 0xA1, 0xFE)
               ? 3
               : 1;
  return InRange(c, 0xA1, 0xFE) && InRange(d, 0xA1, 0xFE) ? 2 : 1;
}

// ¥ and ‾, which glibc writes as 0x5C and 0x7E in EUC-JP and CP932 alike
// without reporting it: every reader takes those bytes for "\" and "~".
constexpr std::string_view kReadBackAsAscii[] = {"\u00A5", "\u203E"};

size_t FirstReadBackAsAscii(std::string_view text) {
  size_t first = std::string_view::npos;
  for (const std::string_view character : kReadBackAsAscii)
    first = std::min(first, text.find(character));
  return first;
}

// Converts `text` to the iconv code `iconvName` into `out` up to the first
// character it cannot hold, or that would come back as ASCII; gives that
// character's place, npos when all of `text` went.
size_t ConvertWithIconv(std::string_view text, const char* iconvName, std::string& out) {
  const size_t ascii = FirstReadBackAsAscii(text);
  Converter converter(iconvName, "UTF-8", text.size());
  size_t at = 0;
  const bool stopped = converter.Run(text.substr(0, ascii), at) != 0;
  out = converter.Take();
  return stopped ? at : ascii;
}

// UTF-8 to the iconv code `iconvName`; a save error names `code`. The error
// names whichever comes first: a character the code cannot hold, or one
// that would come back as ASCII.
std::string EncodeWithIconv(std::string_view text, const char* iconvName, TCharCode code) {
  std::string out;
  const size_t stop = ConvertWithIconv(text, iconvName, out);
  if (stop != std::string_view::npos) ThrowUnholdable(text, stop, code);
  return out;
}

// --- ISO-2022-JP -------------------------------------------------------------

// Reads the three-byte escape sequence at `at` and returns the position
// after it: ESC "$" and any byte starts a double-byte run, ESC "(" and any
// byte ends it; any other escape leaves the mode as it is and stays in the
// text. A CR or LF as the third byte of a switch is left to the text, so that
// no line break loses half of its CR LF.
size_t ReadEscape(std::string_view bytes, size_t at, bool& doubleByte, std::string& euc) {
  if (at + 2 >= bytes.size()) {  // cut off by the end
    euc += kInvalidEuc;
    return bytes.size();
  }
  if (bytes[at + 1] != '$' && bytes[at + 1] != '(') {
    for (size_t i = at; i < at + 3; ++i) euc += Byte(bytes, i) < 0x80 ? bytes[i] : kInvalidEuc;
    return at + 3;
  }
  doubleByte = bytes[at + 1] == '$';
  return bytes[at + 2] == '\r' || bytes[at + 2] == '\n' ? at + 2 : at + 3;
}

// ISO-2022-JP as EUC-JP, which is then read: a JIS X 0208 pair gets 0x80
// added to both bytes, 7-bit bytes stay, and each byte or pair that is no
// character becomes kInvalidEuc. A CR or LF inside a run is taken as a line
// break, not as half of a pair, and the run goes on after it.
std::string JisToEuc(std::string_view bytes) {
  std::string euc;
  euc.reserve(bytes.size());
  bool doubleByte = false;
  for (size_t at = 0; at < bytes.size();) {
    const unsigned char c = Byte(bytes, at);
    if (c == 0x1B) {
      at = ReadEscape(bytes, at, doubleByte, euc);
      continue;
    }
    if (const size_t plain = doubleByte ? 0 : PlainRunLength(bytes, at); plain > 0) {
      euc.append(bytes.substr(at, plain));
      at += plain;
      continue;
    }
    if (!doubleByte || c == '\r' || c == '\n') {
      euc += c < 0x80 ? static_cast<char>(c) : kInvalidEuc;
      ++at;
      continue;
    }
    const unsigned char d = at + 1 < bytes.size() ? Byte(bytes, at + 1) : 0x1B;
    if (d == 0x1B || d == '\r' || d == '\n') {  // a lone byte before them or the end
      euc += kInvalidEuc;
      ++at;
      continue;
    }
    if (InRange(c, 0x21, 0x7E) && InRange(d, 0x21, 0x7E)) {
      euc += static_cast<char>(c | 0x80);
      euc += static_cast<char>(d | 0x80);
    } else {
      euc += kInvalidEuc;
    }
    at += 2;
  }
  return euc;
}

// Full-width forms of the half-width katakana U+FF61 to U+FF9F.
constexpr char16_t kFullWidthKana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};
static_assert(std::size(kFullWidthKana) == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kHalfWidthVoicedMark = 0xFF9E;
constexpr char32_t kHalfWidthSemiVoicedMark = 0xFF9F;

// The half-width katakana whose UTF-8 form starts at `at`, 0 when there is
// none.
char32_t HalfWidthKanaAt(std::string_view text, size_t at) {
  if (at + 3 > text.size() || Byte(text, at) != 0xEF) return 0;
  const unsigned char second = Byte(text, at + 1), third = Byte(text, at + 2);
  if (second == 0xBD && InRange(third, 0xA1, 0xBF)) return 0xFF40 + (third - 0x80);
  if (second == 0xBE && InRange(third, 0x80, 0x9F)) return 0xFF80 + (third - 0x80);
  return 0;
}

// The full-width letter that a half-width letter and a following sound mark
// make together, 0 when JIS X 0208 has no such letter.
char16_t WithSoundMark(char32_t letter, char32_t mark) {
  const char16_t full = kFullWidthKana[letter - 0xFF61];
  if (mark == kHalfWidthVoicedMark) {
    if (letter == 0xFF73) return u'ヴ';
    if (InRange(letter, 0xFF76, 0xFF84) || InRange(letter, 0xFF8A, 0xFF8E))
      return static_cast<char16_t>(full + 1);
  } else if (mark == kHalfWidthSemiVoicedMark && InRange(letter, 0xFF8A, 0xFF8E)) {
    return static_cast<char16_t>(full + 2);
  }
  return 0;
}

std::string WidenKatakana(std::string_view text) {
  std::string out;
  size_t copied = 0;  // the bytes before it are in `out`
  for (size_t at = text.find('\xEF'); at != std::string_view::npos; at = text.find('\xEF', at)) {
    const char32_t letter = HalfWidthKanaAt(text, at);
    if (letter == 0) {
      ++at;
      continue;
    }
    if (out.empty()) out.reserve(text.size());
    out.append(text.substr(copied, at - copied));
    at += 3;
    const char16_t merged = WithSoundMark(letter, HalfWidthKanaAt(text, at));
    if (merged != 0) {
      AppendUtf8(out, merged);
      at += 3;
    } else {
      AppendUtf8(out, kFullWidthKana[letter - 0xFF61]);
    }
    copied = at;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

// How many bytes from the ESC at `at` of the 7-bit text are written as they
// stand: the three that ReadEscape keeps as text, or 0 when it would read
// them as a switch of mode or as cut off, so that the text would not come
// back.
size_t TextEscapeLength(std::string_view euc, size_t at) {
  if (at + 2 >= euc.size() || euc[at + 1] == '$' || euc[at + 1] == '(') return 0;
  return Byte(euc, at + 1) < 0x80 && Byte(euc, at + 2) < 0x80 ? 3 : 0;
}

// Writes the EUC-JP units `euc` as ISO-2022-JP into `out`, each run ended
// as `jisReturn` says. Returns the position of the first unit that
// ISO-2022-JP cannot hold (half-width katakana, JIS X 0212, an ESC that would
// not read back as text), npos when there is none.
size_t EucToJis(std::string_view euc, std::string& out, TJisReturn jisReturn) {
  const std::string_view endRun = kEndRuns[jisReturn];
  out.reserve(euc.size() + euc.size() / 4 + 8);
  bool doubleByte = false;
  for (size_t at = 0; at < euc.size();) {
    const unsigned char c = Byte(euc, at);
    if (c < 0x80) {
      if (doubleByte) out += endRun;
      doubleByte = false;
      const size_t length = c == 0x1B ? TextEscapeLength(euc, at) : PlainRunLength(euc, at);
      if (length == 0) return at;
      out.append(euc.substr(at, length));
      at += length;
    } else if (InRange(c, 0xA1, 0xFE)) {
      if (!doubleByte) out += kStartRun;
      doubleByte = true;
      out += static_cast<char>(c & 0x7F);
      out += static_cast<char>(euc[at + 1] & 0x7F);
      at += 2;
    } else {
      return at;
    }
  }
  if (doubleByte) out += endRun;
  return std::string_view::npos;
}

// --- JIS X 0208 in Shift_JIS -------------------------------------------------

// Rows 1 to 94 of JIS X 0208 in Shift_JIS: lead bytes 0x81 to 0x9F and 0xE0
// to 0xEF, trail bytes 0x40 to 0x7E and 0x80 to 0xFC. The lead bytes 0xF0 to
// 0xFC (the user-defined area, IBM's extensions) lie beyond row 94.
bool IsSjisLead(unsigned c) { return InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC); }
bool IsSjisTrail(unsigned c) { return InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFC); }

// The Shift_JIS pair of the JIS X 0208 code `j1` `j2` (0x21 to 0x7E each).
uint16_t SjisOfJis(unsigned j1, unsigned j2) {
  const unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  const unsigned s2 = j2 + ((j1 & 1) != 0 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return static_cast<uint16_t>(s1 << 8 | s2);
}

// The JIS X 0208 code of the Shift_JIS pair `s1` `s2` with 0x80 added to
// both bytes, as EUC-JP writes it; 0 beyond row 94.
uint16_t EucOfSjis(unsigned s1, unsigned s2) {
  if (!(InRange(s1, 0x81, 0x9F) || InRange(s1, 0xE0, 0xEF)) || !IsSjisTrail(s2)) return 0;
  const unsigned row = (s1 - (s1 >= 0xE0 ? 0xB0 : 0x70)) * 2 - (s2 < 0x9F ? 1 : 0);
  const unsigned cell = s2 < 0x9F ? s2 - (s2 >= 0x80 ? 0x20 : 0x1F) : s2 - 0x7E;
  return static_cast<uint16_t>((row | 0x80) << 8 | (cell | 0x80));
}

// --- Reading unit by unit ----------------------------------------------------

// EUC-JP and Shift_JIS hold one character in each unit of bytes, and iconv
// reads a valid Shift_JIS unit without looking past it. So the text is the
// readings of its units one after the other, and when each of them encodes
// back to its unit, the whole text does. Each unit is read once per process
// and its reading kept; a unit that has no reading becomes U+FFFD, and a
// text with a unit that does not encode back is encoded whole to find out.

// The length of the unit at `at` in `code` (ccEUC or ccSJIS): the bytes of
// its character when it is valid.
size_t UnitLength(std::string_view bytes, size_t at, TCharCode code) {
  const unsigned char c = Byte(bytes, at);
  if (code == ccSJIS) return IsSjisLead(c) ? 2 : 1;
  if (c == 0x8F) return 3;
  return c == 0x8E || InRange(c, 0xA1, 0xFE) ? 2 : 1;
}

// Where in `text` the character lies that was written as the unit at
// `unitAt` of `units` in `code`; one unit is written for each character.
size_t CharacterOfUnit(std::string_view text, std::string_view units, size_t unitAt,
                       TCharCode code) {
  size_t at = 0;
  for (size_t unit = 0; unit < unitAt; at += Utf8SequenceLength(text, at))
    unit += UnitLength(units, unit, code);
  return at;
}

bool EncodesTo(std::string_view text, TCharCode code, std::string_view bytes,
               TJisReturn jisReturn = jrAscii) {
  try {
    return EncodeText(text, code, jisReturn) == bytes;
  } catch (const ETextEncodeError&) {
    return false;
  }
}

bool Holds(TCharCode code, std::string_view text) {
  try {
    EncodeText(text, code);
    return true;
  } catch (const ETextEncodeError&) {
    return false;
  }
}

// The UTF-8 text of a unit as iconv reads it from `from`; empty when it
// cannot.
std::string ReadWithIconv(std::string_view unit, const char* from, size_t sizeHint) {
  Converter converter("UTF-8", from, sizeHint);
  size_t at = 0;
  return converter.Run(unit, at) == 0 ? converter.Take() : std::string();
}

// What an EUC-JP unit reads as: its Shift_JIS bytes through CP932; a JIS X
// 0212 code through iconv's EUC-JP. Empty when it reads as nothing.
std::string ReadEucUnit(std::string_view unit, size_t sizeHint) {
  const unsigned char c = Byte(unit, 0);
  if (unit.size() == 3) return ReadWithIconv(unit, kIconvEucJp, sizeHint);
  char sjis[2] = {static_cast<char>(c), 0};
  size_t size = 1;
  if (c == 0x8E) {
    if (unit.size() != 2 || !InRange(Byte(unit, 1), 0xA1, 0xDF)) return {};
    sjis[0] = unit[1];
  } else if (c >= 0x80) {
    if (unit.size() != 2 || !InRange(c, 0xA1, 0xFE) || !InRange(Byte(unit, 1), 0xA1, 0xFE))
      return {};
    const uint16_t pair = SjisOfJis(c & 0x7F, Byte(unit, 1) & 0x7F);
    sjis[0] = static_cast<char>(pair >> 8);
    sjis[1] = static_cast<char>(pair & 0xFF);
    size = 2;
  }
  return ReadWithIconv(std::string_view(sjis, size), kIconvShiftJis, sizeHint);
}

// The reading of one unit alone, in 64 bits that threads share without a
// lock; all zero while the unit has not been read.
struct UnitReading {
  static constexpr size_t kMaxText = 6;
  static constexpr uint8_t kRead = 1, kDecodes = 2, kEncodesBack = 4;

  static UnitReading Of(std::string_view unit, TCharCode code) {
    UnitReading reading{kRead};
    const std::string text = code == ccSJIS ? ReadWithIconv(unit, kIconvShiftJis, kMaxText)
                                            : ReadEucUnit(unit, kMaxText);
    if (text.empty() || text.size() > kMaxText) return reading;
    reading.flags |= kDecodes;
    if (EncodesTo(text, code, unit)) reading.flags |= kEncodesBack;
    reading.size = static_cast<uint8_t>(text.size());
    std::memcpy(reading.text, text.data(), text.size());
    return reading;
  }

  bool Decodes() const { return (flags & kDecodes) != 0; }
  bool EncodesBack() const { return (flags & kEncodesBack) != 0; }
  std::string_view Text() const { return {text, size}; }

  uint8_t flags = 0;
  uint8_t size = 0;  // of the UTF-8 text
  char text[kMaxText] = {};
};
static_assert(sizeof(UnitReading) == sizeof(uint64_t));
static_assert(std::endian::native == std::endian::little, "UnitReadings::PackedOf's layout");

// The readings of one code's units, read as they turn up. Threads that read
// the same unit at once store the same reading.
class UnitReadings {
 public:
  constexpr explicit UnitReadings(TCharCode code) : code_(code) {}

  UnitReading Of(std::string_view unit) { return std::bit_cast<UnitReading>(PackedOf(unit)); }

  // The reading as its 64 bits: the flags in the lowest byte, the size in
  // the next, then the text from its first byte on.
  uint64_t PackedOf(std::string_view unit) {
    const size_t index = Index(unit);
    if (index == kNoIndex) return UnitReading::kRead;
    std::atomic<uint64_t>& slot = readings_[index];
    uint64_t packed = slot.load(std::memory_order_relaxed);
    if (packed == 0) {
      packed = std::bit_cast<uint64_t>(UnitReading::Of(unit, code_));
      slot.store(packed, std::memory_order_relaxed);
    }
    return packed;
  }

  // Whether every 7-bit byte reads as itself and encodes back, so that runs
  // of them are copied as they are.
  bool AsciiIsItself() {
    for (int c = 0; c < 0x80; ++c) {
      const char byte = static_cast<char>(c);
      const UnitReading reading = Of(std::string_view(&byte, 1));
      if (!reading.EncodesBack() || reading.Text() != std::string_view(&byte, 1)) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kPairs = 256, kTriples = kPairs + 0x10000, kNoIndex = SIZE_MAX;

  // Single bytes, then pairs, then EUC-JP's three-byte codes by their last
  // two bytes, 0xA1 to 0xFE each; other three-byte units have no reading.
  static size_t Index(std::string_view unit) {
    switch (unit.size()) {
      case 1: return Byte(unit, 0);
      case 2: return kPairs + (Byte(unit, 0) << 8 | Byte(unit, 1));
      default: {
        const unsigned second = Byte(unit, 1), third = Byte(unit, 2);
        if (!InRange(second, 0xA1, 0xFE) || !InRange(third, 0xA1, 0xFE)) return kNoIndex;
        return kTriples + (second - 0xA1) * 94 + (third - 0xA1);
      }
    }
  }

  const TCharCode code_;
  std::array<std::atomic<uint64_t>, kTriples + 94 * 94> readings_{};
};

constinit UnitReadings eucReadings(ccEUC);
constinit UnitReadings sjisReadings(ccSJIS);

// Grows `text`, of which `used` bytes are written, to hold `room` more.
void MakeRoom(std::string& text, size_t used, size_t room) {
  if (text.size() - used < room) text.resize(std::max(text.size() * 2, used + room));
}

// What is known of whether a text's units encode back to it.
enum class TUnitsBack { All, Unknown, None };

// Reads `bytes` (ccEUC or ccSJIS) unit by unit into `text`. A unit without
// a reading, also one cut off by the end, becomes U+FFFD (and the text does
// not encode back).
TUnitsBack DecodeUnits(std::string_view bytes, TCharCode code, std::string& text) {
  UnitReadings& readings = code == ccSJIS ? sjisReadings : eucReadings;
  // The answer does not change while the process runs: asked once, not 128
  // lookups for every page.
  static const bool eucAsciiIsItself = eucReadings.AsciiIsItself();
  static const bool sjisAsciiIsItself = sjisReadings.AsciiIsItself();
  const bool asciiIsItself = code == ccSJIS ? sjisAsciiIsItself : eucAsciiIsItself;
  // A unit's text is written as 8 bytes at once, its size counted after.
  constexpr size_t kUnitRoom = sizeof(uint64_t);
  static_assert(kReplacement.size() <= kUnitRoom);
  text.resize(bytes.size() + bytes.size() / 2 + kUnitRoom);
  size_t used = 0;  // the size of the text; the string's size is its room
  uint64_t allFlags = UnitReading::kEncodesBack;
  bool replaced = false;
  for (size_t at = 0; at < bytes.size();) {
    if (asciiIsItself && Byte(bytes, at) < 0x80) {
      const size_t end = SkipAscii(bytes, at);
      MakeRoom(text, used, end - at);
      std::memcpy(text.data() + used, bytes.data() + at, end - at);
      used += end - at;
      at = end;
      continue;
    }
    MakeRoom(text, used, kUnitRoom);
    const size_t length = UnitLength(bytes, at, code);
    const uint64_t packed = at + length <= bytes.size()
                                ? readings.PackedOf(bytes.substr(at, length))
                                : UnitReading::kRead;  // cut off by the end
    if ((packed & UnitReading::kDecodes) == 0) {
      std::memcpy(text.data() + used, kReplacement.data(), kReplacement.size());
      used += kReplacement.size();
      replaced = true;
      at += at + length <= bytes.size() ? InvalidLength(bytes, at, code) : length;
      continue;
    }
    const uint64_t unitText = packed >> 16;
    std::memcpy(text.data() + used, &unitText, kUnitRoom);
    used += (packed >> 8) & 0xFF;
    allFlags &= packed;
    at += length;
  }
  text.resize(used);
  if (replaced) return TUnitsBack::None;
  return (allFlags & UnitReading::kEncodesBack) != 0 ? TUnitsBack::All : TUnitsBack::Unknown;
}

// Whether ISO-2022-JP `bytes`, read as the EUC-JP units `euc` that each
// encode back, come back: the text then encodes to `euc` again (no unit
// there is half-width katakana to be widened), and a save writes what
// EucToJis writes of it.
bool WritesBackAsJis(std::string_view euc, std::string_view bytes, TJisReturn jisReturn) {
  std::string jis;
  return EucToJis(euc, jis, jisReturn) == std::string_view::npos && jis == bytes;
}

// --- Writing EUC-JP ----------------------------------------------------------

// CP932 holds some characters twice, and iconv writes IBM's extensions
// (lead bytes 0xFA to 0xFC), beyond row 94, for characters that NEC's cells
// or JIS X 0208's own hold as well. Gives the first cell of rows 1 to 94 that
// reads as the same character as the Shift_JIS pair `pair`, 0 when none
// does.
uint16_t InRowsTwin(uint16_t pair) {
  static const std::unordered_map<uint16_t, uint16_t> twins = [] {
    std::unordered_map<uint16_t, uint16_t> found;
    for (unsigned s1 = 0x81; s1 <= 0xEF; s1 = s1 == 0x9F ? 0xE0 : s1 + 1) {
      for (unsigned s2 = 0x40; s2 <= 0xFC; ++s2) {
        if (!IsSjisTrail(s2)) continue;
        const char unit[2] = {static_cast<char>(s1), static_cast<char>(s2)};
        const UnitReading reading = sjisReadings.Of(std::string_view(unit, 2));
        if (!reading.Decodes() || reading.EncodesBack() || !Holds(ccSJIS, reading.Text())) continue;
        const std::string written = EncodeText(reading.Text(), ccSJIS);
        if (written.size() == 2)
          found.try_emplace(static_cast<uint16_t>(Byte(written, 0) << 8 | Byte(written, 1)),
                            static_cast<uint16_t>(s1 << 8 | s2));
      }
    }
    return found;
  }();
  const auto twin = twins.find(pair);
  return twin == twins.end() ? 0 : twin->second;
}

// The JIS X 0212 code (0x8F and two bytes) of the character at `at`, for
// the characters CP932 lacks; empty when it has none.
std::string SupplementaryEuc(std::string_view text, size_t at) {
  std::string euc;
  const std::string_view character = text.substr(at, Utf8SequenceLength(text, at));
  if (ConvertWithIconv(character, kIconvEucJp, euc) != std::string_view::npos) return {};
  return euc.size() == 3 && Byte(euc, 0) == 0x8F ? euc : std::string();
}

// Appends the Shift_JIS bytes `sjis`, written for `text`, as EUC-JP; a save
// error names the character of `text` and `code`. `base` is where `text`
// starts in `whole`, the text of the lines the error counts.
void AppendSjisAsEuc(std::string_view whole, size_t base, std::string_view text,
                     std::string_view sjis, TCharCode code, std::string& euc) {
  for (size_t at = 0; at < sjis.size();) {
    const unsigned char c = Byte(sjis, at);
    if (c < 0x80) {
      const size_t end = SkipAscii(sjis, at);
      euc.append(sjis, at, end - at);
      at = end;
    } else if (!IsSjisLead(c)) {  // half-width katakana
      euc += '\x8E';
      euc += static_cast<char>(c);
      ++at;
    } else {
      uint16_t pair = static_cast<uint16_t>(c << 8 | Byte(sjis, at + 1));
      uint16_t written = EucOfSjis(pair >> 8, pair & 0xFF);
      if (written == 0 && (pair = InRowsTwin(pair)) != 0)
        written = EucOfSjis(pair >> 8, pair & 0xFF);
      if (written == 0)
        ThrowUnholdable(whole, base + CharacterOfUnit(text, sjis, at, ccSJIS), code);
      euc += static_cast<char>(written >> 8);
      euc += static_cast<char>(written & 0xFF);
      at += 2;
    }
  }
}

// UTF-8 to EUC-JP through Shift_JIS; a save error names `code`. EUC-JP
// itself also writes the JIS X 0212 characters that CP932 lacks, as their
// three bytes, so that a page holding them saves back as it was read.
std::string EncodeEuc(std::string_view text, TCharCode code) {
  std::string euc;
  euc.reserve(text.size());
  for (size_t from = 0;;) {
    const std::string_view rest = text.substr(from);
    std::string sjis;
    const size_t stop = ConvertWithIconv(rest, kIconvShiftJis, sjis);
    AppendSjisAsEuc(text, from, rest, sjis, code, euc);
    if (stop == std::string_view::npos) return euc;
    const std::string supplementary = code == ccEUC ? SupplementaryEuc(text, from + stop) : "";
    if (supplementary.empty()) ThrowUnholdable(text, from + stop, code);
    euc += supplementary;
    from += stop + Utf8SequenceLength(text, from + stop);
  }
}

// ISO-2022-JP holds 7-bit bytes and JIS X 0208; half-width katakana are
// widened first.
std::string EncodeJis(std::string_view text, TJisReturn jisReturn) {
  const std::string full = WidenKatakana(text);
  const std::string euc = EncodeEuc(full, ccJIS);
  std::string out;
  const size_t unholdable = EucToJis(euc, out, jisReturn);
  if (unholdable != std::string_view::npos)
    ThrowUnholdable(full, CharacterOfUnit(full, euc, unholdable, ccEUC), ccJIS);
  return out;
}

// --- ISO-8859-1 --------------------------------------------------------------

std::string DecodeLatin1(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = SkipAscii(bytes, at);
    text.append(bytes, at, end - at);
    if (end == bytes.size()) break;
    AppendUtf8(text, Byte(bytes, end));
    at = end + 1;
  }
  return text;
}

std::string EncodeLatin1(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t end = SkipAscii(text, at);
    bytes.append(text, at, end - at);
    if (end == text.size()) break;
    const SequenceCheck sequence = CheckSequence(text, end);
    if (sequence.valid != sequence.needed || sequence.needed != 2 || Byte(text, end) > 0xC3)
      ThrowUnholdable(text, end, ccLatin1);
    bytes += static_cast<char>(CodePointOf(text.substr(end, 2)));
    at = end + 2;
  }
  return bytes;
}

// --- Detection ---------------------------------------------------------------

bool IsBinaryByte(unsigned char c) { return c < 0x08 || c == 0xFF; }

// The first 512 bytes, but not the last byte of the text.
bool HasBinaryStart(std::string_view bytes) {
  if (bytes.empty()) return false;
  const size_t end = std::min<size_t>(512, bytes.size() - 1);
  for (size_t at = 0; at < end; ++at)
    if (IsBinaryByte(Byte(bytes, at))) return true;
  return false;
}

TCharCode EscapeAt(std::string_view bytes, size_t at) {
  if (at + 2 >= bytes.size() || bytes[at + 1] != '$') return ccNone;
  if (bytes[at + 2] == 'B') return ccJIS;
  return bytes[at + 2] == '@' ? ccJISOld : ccNone;
}

// After a byte 0xA1 to 0xDF and a byte 0xE0 to 0xEF: the bytes from `at` on
// while each is 0x40 or more. Leaves `at` on the byte that ended it.
TCharCode LookAhead(std::string_view bytes, size_t& at) {
  for (; at < bytes.size(); ++at) {
    const unsigned char c = Byte(bytes, at);
    if (c < 0x40) break;
    if (InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9C)) return ccSJIS;
    if (c == 0xFD || c == 0xFE) return ccEUC;
  }
  return ccAmbiguous;
}

// What the byte at `at` says; ccNone when nothing. A rule that reads further
// bytes leaves `at` on the last of them. `at` is before the last byte.
TCharCode ScanStep(std::string_view bytes, size_t& at) {
  const unsigned char c = Byte(bytes, at);
  if (c == 0x1B) return EscapeAt(bytes, at);
  // A control byte past the pre-scan is text (a stray 0x00 reads as U+FFFD).
  if (c == 0xFF) return ccBinary;
  if (c <= 0x80 || c == 0xA0) return ccNone;
  if (InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9F)) return ccSJIS;
  if (InRange(c, 0xF0, 0xFE)) return ccEUC;
  const unsigned char d = Byte(bytes, ++at);
  if (c == 0x8E) {
    if (InRange(d, 0x40, 0x7E) || InRange(d, 0x80, 0xA0) || InRange(d, 0xE0, 0xFC)) return ccSJIS;
    return InRange(d, 0xA1, 0xDF) ? ccAmbiguous : ccNone;
  }
  if (c <= 0xDF) {
    if (InRange(d, 0xF0, 0xFE)) return ccEUC;
    if (InRange(d, 0xA1, 0xDF)) return ccAmbiguous;
    if (InRange(d, 0xE0, 0xEF)) return LookAhead(bytes, ++at);
    return d <= 0x9F ? ccSJIS : ccNone;
  }
  // 0xE0 to 0xEF
  if (InRange(d, 0x40, 0x7E) || InRange(d, 0x80, 0xA0)) return ccSJIS;
  if (d == 0xFD || d == 0xFE) return ccEUC;
  return InRange(d, 0xA1, 0xFC) ? ccAmbiguous : ccNone;
}

// Goes on while nothing or only ambiguity was found; the first decisive
// result ends it.
TCharCode MainScan(std::string_view bytes) {
  TCharCode result = ccNone;
  for (size_t at = 0; at + 1 < bytes.size() && (result == ccNone || result == ccAmbiguous); ++at) {
    const TCharCode step = ScanStep(bytes, at);
    if (step != ccNone) result = step;
  }
  return result;
}

// --- Declared codes ----------------------------------------------------------

// A browser looks for the declaration in the head; a page's head lies within
// this many bytes.
constexpr size_t kDeclarationReach = 64 * 1024;

struct TCodeLabel {
  std::string_view label;  // lower case
  TCharCode code;
};

// The labels browsers know for the codes read here; ISO-8859-1 stands for
// its Western relatives, whose bytes it keeps.
constexpr TCodeLabel kCodeLabels[] = {
    {"shift_jis", ccSJIS},
    {"shift-jis", ccSJIS},
    {"sjis", ccSJIS},
    {"x-sjis", ccSJIS},
    {"windows-31j", ccSJIS},
    {"cp932", ccSJIS},
    {"ms932", ccSJIS},
    {"ms_kanji", ccSJIS},
    {"csshiftjis", ccSJIS},
    {"euc-jp", ccEUC},
    {"x-euc-jp", ccEUC},
    {"eucjp", ccEUC},
    {"cseucpkdfmtjapanese", ccEUC},
    {"iso-2022-jp", ccJIS},
    {"csiso2022jp", ccJIS},
    {"utf-8", ccUTF8},
    {"utf8", ccUTF8},
    {"unicode-1-1-utf-8", ccUTF8},
    {"iso-8859-1", ccLatin1},
    {"iso8859-1", ccLatin1},
    {"iso_8859-1", ccLatin1},
    {"latin1", ccLatin1},
    {"l1", ccLatin1},
    {"us-ascii", ccLatin1},
    {"ascii", ccLatin1},
    {"windows-1252", ccLatin1},
    {"cp1252", ccLatin1},
    {"x-cp1252", ccLatin1},
};

// Whether `word` (lower case) stands at `at`, in any letter case.
bool HasWordAt(std::string_view text, size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (LowerAscii(text[at + i]) != word[i]) return false;
  return true;
}

// The first `word` (lower case) from `from` on, in any letter case.
size_t FindWord(std::string_view text, std::string_view word, size_t from) {
  for (size_t at = from; at < text.size(); ++at)
    if (HasWordAt(text, at, word)) return at;
  return std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsLabelCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':';
}

TCharCode CodeOfLabel(std::string_view label) {
  for (const TCodeLabel& known : kCodeLabels)
    if (label.size() == known.label.size() && HasWordAt(label, 0, known.label)) return known.code;
  return ccNone;
}

// The code named after the first `name` in `tag` that is followed by "="
// (blanks and a quote may stand around it); ccNone when none names one.
TCharCode CodeNamedIn(std::string_view tag, std::string_view name) {
  for (size_t at = FindWord(tag, name, 0); at != std::string_view::npos;
       at = FindWord(tag, name, at + 1)) {
    size_t value = at + name.size();
    while (value < tag.size() && IsBlank(tag[value])) ++value;
    if (value == tag.size() || tag[value] != '=') continue;
    ++value;
    while (value < tag.size() && (IsBlank(tag[value]) || tag[value] == '"' || tag[value] == '\''))
      ++value;
    size_t end = value;
    while (end < tag.size() && IsLabelCharacter(tag[end])) ++end;
    return CodeOfLabel(tag.substr(value, end - value));
  }
  return ccNone;
}

// The first meta element's charset that names a known code, before the body
// starts; comments are passed over.
TCharCode MetaCharset(std::string_view head) {
  for (size_t at = head.find('<'); at != std::string_view::npos; at = head.find('<', at + 1)) {
    if (head.substr(at, 4) == "<!--") {
      at = head.find("-->", at + 4);
      if (at == std::string_view::npos) break;
    } else if (HasWordAt(head, at + 1, "body")) {
      break;
    } else if (HasWordAt(head, at + 1, "meta") && at + 5 < head.size() &&
               (IsBlank(head[at + 5]) || head[at + 5] == '/')) {
      const TCharCode code = CodeNamedIn(head.substr(at, head.find('>', at) - at), "charset");
      if (code != ccNone) return code;
    }
  }
  return ccNone;
}

// Whether every unit of `bytes` is well formed in `code` (a declared one).
bool IsWellFormedIn(std::string_view bytes, TCharCode code) {
  if (code == ccLatin1) return true;
  if (code == ccUTF8) {
    bool multiByte = false;
    return FirstInvalidUtf8(bytes, 0, multiByte) == std::string_view::npos;
  }
  for (size_t at = SkipAscii(bytes, 0); at < bytes.size(); at = SkipAscii(bytes, at)) {
    if (code == ccJIS) return false;
    const unsigned char c = Byte(bytes, at);
    const unsigned char d = at + 1 < bytes.size() ? Byte(bytes, at + 1) : 0;
    if (code == ccSJIS) {
      if (InRange(c, 0xA1, 0xDF)) {
        ++at;
        continue;
      }
      if (!IsSjisLead(c) || !IsSjisTrail(d)) return false;
      at += 2;
    } else if (c == 0x8F) {
      if (!InRange(d, 0xA1, 0xFE) || at + 2 >= bytes.size() ||
          !InRange(Byte(bytes, at + 2), 0xA1, 0xFE))
        return false;
      at += 3;
    } else {
      if (!(c == 0x8E ? InRange(d, 0xA1, 0xDF) : InRange(c, 0xA1, 0xFE) && InRange(d, 0xA1, 0xFE)))
        return false;
      at += 2;
    }
  }
  return true;
}

// The first CR or LF from `from` on, npos when none: the LF by one search,
// then a CR by another only before it. Not find_first_of, which makes a call
// for every byte.
size_t FindLineBreak(std::string_view bytes, size_t from) {
  const size_t lf = bytes.find('\n', from);
  return std::min(bytes.substr(0, lf).find('\r', from), lf);
}

// The line breaks of a text in order, CRs and LFs each found by a search of
// its own, so that a text with breaks of one kind looks for the other once.
class TLineBreakCursor {
 public:
  explicit TLineBreakCursor(std::string_view bytes)
      : bytes_(bytes), cr_(bytes.find('\r')), lf_(bytes.find('\n')) {}

  // The first CR or LF from `from` on, npos when none; `from` never goes back.
  size_t Next(size_t from) {
    if (cr_ < from) cr_ = bytes_.find('\r', from);
    if (lf_ < from) lf_ = bytes_.find('\n', from);
    return std::min(cr_, lf_);
  }

 private:
  std::string_view bytes_;
  size_t cr_, lf_;  // npos once there is none further on
};

// Whether each CR is followed by an LF and each LF follows a CR.
bool HasOnlyCrLf(std::string_view bytes) {
  for (size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1))
    if (at + 1 == bytes.size() || bytes[at + 1] != '\n') return false;
  for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
    if (at == 0 || bytes[at - 1] != '\r') return false;
  return true;
}

std::string_view LineBreakBytes(TLineBreakKind kind) {
  switch (kind) {
    case lbCR: return "\r";
    case lbLF: return "\n";
    default: return "\r\n";
  }
}

// The text with U+FFFD for each byte 0x00: the page's parser would end its
// text there.
std::string ReplacedNul(std::string text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t copied = 0;
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', copied)) {
    out.append(text, copied, at - copied).append(kReplacement);
    copied = at + 1;
  }
  return out.append(text, copied);
}

// DecodeText of bytes without a byte 0x00.
std::string DecodeIn(std::string_view bytes, TCharCode code, bool* encodesBack) {
  switch (code) {
    case ccJIS:
    case ccJISOld: {
      const std::string euc = JisToEuc(bytes);
      std::string text;
      const TUnitsBack units = DecodeUnits(euc, ccEUC, text);
      if (encodesBack != nullptr) {
        const TJisReturn jisReturn = JisReturnOf(bytes);
        *encodesBack = units == TUnitsBack::All    ? WritesBackAsJis(euc, bytes, jisReturn)
                       : units == TUnitsBack::None ? false
                                                   : EncodesTo(text, code, bytes, jisReturn);
      }
      return text;
    }
    case ccEUC:
    case ccSJIS: {
      std::string text;
      const TUnitsBack units = DecodeUnits(bytes, code, text);
      if (encodesBack != nullptr)
        *encodesBack = units == TUnitsBack::All ||
                       (units == TUnitsBack::Unknown && EncodesTo(text, code, bytes));
      return text;
    }
    case ccLatin1:
      if (encodesBack != nullptr) *encodesBack = true;  // every byte is a character of its own
      return DecodeLatin1(bytes);
    default: {
      bool valid = false;
      std::string text = DecodeUtf8(bytes, valid);
      if (encodesBack != nullptr) *encodesBack = valid;  // UTF-8 writes the text as it is
      return text;
    }
  }
}

// The byte rules on the main scan's result: an ISO-2022-JP escape
// decides, unless UTF-8 is declared and the bytes are well formed in it;
// then the byte-order mark or well-formed UTF-8 with a multi-byte character
// (or any, when declared) is UTF-8, and 7-bit text with stray bytes of 0x80
// or more is ISO-8859-1.
TCharCode ByteRules(std::string_view bytes, TCharCode scanned, bool byteOrderMark,
                    bool utf8Declared, bool* wellFormedUtf8) {
  if ((scanned == ccJIS || scanned == ccJISOld) && !(utf8Declared && IsWellFormedIn(bytes, ccUTF8)))
    return scanned;
  bool multiByte = false;
  const bool wellFormed = FirstInvalidUtf8(bytes, 0, multiByte) == std::string_view::npos;
  if (wellFormedUtf8 != nullptr) *wellFormedUtf8 = wellFormed;
  if (byteOrderMark || (wellFormed && (multiByte || utf8Declared))) return ccUTF8;
  if (scanned == ccNone && SkipAscii(bytes, 0) != bytes.size()) return ccLatin1;
  return scanned;
}

// Whether the detected code `found` is the declared code `declared`.
bool IsCodeOf(TCharCode declared, TCharCode found) {
  return found == declared || (declared == ccJIS && found == ccJISOld);
}

}  // namespace

size_t CountReplacements(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find(kReplacement); at != std::string_view::npos;
       at = text.find(kReplacement, at + kReplacement.size()))
    ++count;
  return count;
}

void RefuseReplacements(std::string_view text) {
  const size_t at = text.find(kReplacement);
  if (at != std::string_view::npos) ThrowReplacement(text, at);
}

TCharCode DetectCharCode(std::string_view bytes, bool* wellFormedUtf8, TCharCode* byteRules) {
  if (wellFormedUtf8 != nullptr) *wellFormedUtf8 = false;
  if (byteRules != nullptr) *byteRules = ccBinary;
  if (HasBinaryStart(bytes)) return ccBinary;
  const bool byteOrderMark = bytes.starts_with(kUtf8ByteOrderMark);
  const TCharCode declared = byteOrderMark ? ccNone : DeclaredCharCode(bytes);
  const TCharCode scanned = MainScan(bytes);
  const TCharCode byRules =
      ByteRules(bytes, scanned, byteOrderMark, declared == ccUTF8, wellFormedUtf8);
  if (byteRules != nullptr) *byteRules = byRules;
  // Where the rules find the declared code, its bytes need no look of their own.
  if (declared == ccNone || declared == ccUTF8 || IsCodeOf(declared, byRules)) return byRules;
  if (!IsWellFormedIn(bytes, declared)) return byRules;
  return declared == ccJIS && scanned == ccJISOld ? ccJISOld : declared;
}

TCharCode DeclaredCharCode(std::string_view bytes) {
  std::string_view head = bytes.substr(0, kDeclarationReach);
  if (head.starts_with(kUtf8ByteOrderMark)) head.remove_prefix(kUtf8ByteOrderMark.size());
  if (HasWordAt(head, 0, "<?xml")) {
    const TCharCode code = CodeNamedIn(head.substr(0, head.find("?>")), "encoding");
    if (code != ccNone) return code;
  }
  return MetaCharset(head);
}

TJisReturn JisReturnOf(std::string_view bytes) {
  const size_t at = bytes.find("\x1B(");
  return at != std::string_view::npos && at + 2 < bytes.size() && bytes[at + 2] == 'J' ? jrRoman
                                                                                       : jrAscii;
}

TLineBreakKind DetectLineBreak(std::string_view bytes) {
  const size_t at = FindLineBreak(bytes, 0);
  if (at == std::string_view::npos) return lbNone;
  if (bytes[at] == '\n') return lbLF;
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? lbCRLF : lbCR;
}

bool HasOnlyLineBreaks(std::string_view bytes, TLineBreakKind kind) {
  switch (kind) {
    case lbNone: return FindLineBreak(bytes, 0) == std::string_view::npos;
    case lbCR: return bytes.find('\n') == std::string_view::npos;
    case lbLF: return bytes.find('\r') == std::string_view::npos;
    default: return HasOnlyCrLf(bytes);
  }
}

std::string ConvertLineBreak(std::string_view bytes, TLineBreakKind target) {
  if (target == lbNone) return std::string(bytes);
  const std::string_view lineBreak = LineBreakBytes(target);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32);
  TLineBreakCursor breaks(bytes);
  size_t at = 0;
  for (size_t found = breaks.Next(0); found != std::string_view::npos; found = breaks.Next(at)) {
    out.append(bytes.substr(at, found - at)).append(lineBreak);
    const bool crLf = bytes[found] == '\r' && found + 1 < bytes.size() && bytes[found + 1] == '\n';
    at = found + (crLf ? 2 : 1);
  }
  out.append(bytes.substr(at));
  return out;
}

std::string DecodeText(std::string_view bytes, TCharCode code, bool* encodesBack) {
  if (bytes.find('\0') == std::string_view::npos) return DecodeIn(bytes, code, encodesBack);
  if (encodesBack != nullptr) *encodesBack = false;
  return ReplacedNul(DecodeIn(bytes, code, nullptr));
}

std::string DecodeText(std::string&& bytes, TCharCode code, bool* encodesBack,
                       bool wellFormedUtf8) {
  bool multiByte = false;
  if (ReadsUtf8(code) && bytes.find('\0') == std::string::npos &&
      (wellFormedUtf8 || FirstInvalidUtf8(bytes, 0, multiByte) == std::string_view::npos)) {
    if (encodesBack != nullptr) *encodesBack = true;
    return std::move(bytes);
  }
  return DecodeText(std::string_view(bytes), code, encodesBack);
}

std::string EncodeText(std::string_view text, TCharCode code, TJisReturn jisReturn) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return EncodeJis(text, jisReturn);
    case ccEUC: return EncodeEuc(text, ccEUC);
    case ccSJIS: return EncodeWithIconv(text, kIconvShiftJis, ccSJIS);
    case ccLatin1: return EncodeLatin1(text);
    default: return EncodeUtf8(text);
  }
}

std::string_view CharCodeName(TCharCode code) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return "ISO-2022-JP";
    case ccEUC: return "EUC-JP";
    case ccSJIS: return "Shift_JIS";
    case ccUTF8: return "UTF-8";
    case ccLatin1: return "ISO-8859-1";
    default: return "ASCII";
  }
}

std::optional<TChangedOnSave> FirstChangedOnSave(std::string_view text, TCharCode code) {
  if (code != ccJIS && code != ccJISOld) return std::nullopt;
  std::optional<TChangedOnSave> first;
  for (size_t at = text.find('\xEF'); at != std::string_view::npos; at = text.find('\xEF', at)) {
    const char32_t letter = HalfWidthKanaAt(text, at);
    if (letter == 0) {
      ++at;
      continue;
    }
    const size_t length = WithSoundMark(letter, HalfWidthKanaAt(text, at + 3)) != 0 ? 6 : 3;
    if (!first) {
      const std::string character(text.substr(at, length));
      first = TChangedOnSave{character, WidenKatakana(character), LineOf(text, at), 0};
    }
    ++first->Count;
    at += length;
  }
  return first;
}

std::string ChangedAsSaved(std::string_view text, TCharCode code) {
  return code == ccJIS || code == ccJISOld ? WidenKatakana(text) : std::string(text);
}

}  // namespace tarvel
