#include "parse/HBaseParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "parse/ParseMessages.h"

namespace tarvel {
namespace {

// Control characters count as blanks too. NUL does not, or skipping blanks would run past the
// text.
constexpr bool IsBlank(unsigned char c) { return c >= 0x01 && c <= 0x20; }

// Bytes from 0x80 up are in no name class, so a name ends at the first non-ASCII letter.
constexpr bool IsNameStart(unsigned char c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

constexpr bool EndsText(unsigned char c) { return c == '\0' || c == '<' || c == '>'; }

// Ends a run of stray characters inside a tag: a blank, NUL, "/" or ">".
constexpr bool EndsTagJunk(unsigned char c) { return c < 0x21 || c == '/' || c == '>'; }

// The predicates above as one table, so that each scanning loop costs a load
// and a test per byte. NUL belongs to every class that ends a run and to none
// that continues one, so no loop runs past the end.
enum ByteClass : uint8_t {
  // One bit per class, as a byte can be in several: "a" has `kNameStart` and `kNameChar` (2 + 4 =
  // 6), ">" has `kEndsText` and `kEndsTagJunk` (8 + 16 = 24).
  kBlank = 1 << 0,
  kNameStart = 1 << 1,
  kNameChar = 1 << 2,
  kEndsText = 1 << 3,
  kEndsTagJunk = 1 << 4,
};

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t i = 0; i < classes.size(); ++i) {
    const auto c = static_cast<unsigned char>(i);
    classes[i] =
        static_cast<uint8_t>((IsBlank(c) ? kBlank : 0) | (IsNameStart(c) ? kNameStart : 0) |
                             (IsNameChar(c) ? kNameChar : 0) | (EndsText(c) ? kEndsText : 0) |
                             (EndsTagJunk(c) ? kEndsTagJunk : 0));
  }
  return classes;
}();

bool Is(unsigned char c, ByteClass byteClass) { return (kByteClasses[c] & byteClass) != 0; }

const char* SkipWhile(const char* p, ByteClass byteClass) {
  while (Is(static_cast<unsigned char>(*p), byteClass)) ++p;
  return p;
}

const char* SkipUntil(const char* p, ByteClass byteClass) {
  while (!Is(static_cast<unsigned char>(*p), byteClass)) ++p;
  return p;
}

// The first NUL, "<" or ">" from `p`, where `end` holds the first NUL. Text
// runs are the longest stretches read, so they are read eight bytes at a time.
const char* SkipTextRun(const char* p, const char* end) {
  // The trick needs the first byte in memory to be the lowest of the word; elsewhere the byte loop
  // below does all the work.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    // Whole words before `end` hold no NUL, so only "<" and ">" are looked for. The last seven
    // bytes or fewer are left to `SkipUntil`, which stops at the NUL.
    for (; end - p >= 8; p += 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // "<" and ">" differ only in bit 1; without it both read as "<".
      const uint64_t x = (word & ~(kOnes * 2)) ^ (kOnes * '<');
      // The lowest set bit marks the first zero byte of x (higher ones may err).
      const uint64_t zero = (x - kOnes) & ~x & (kOnes * 0x80);
      // The mark is the top bit of its byte: a match in the fourth byte sets bit 31, and 31 / 8 =
      // 3 is its offset.
      if (zero != 0) return p + std::countr_zero(zero) / 8;
    }
  }
  return SkipUntil(p, kEndsText);
}

}  // namespace

THBaseParser::THBaseParser(SourceText text, THErrors& errors)
    : text_(std::move(text)), data_(text_->c_str()), errors_(errors) {
  if (text_->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error(std::string(ParseText::TextTooLarge));
  end_ = static_cast<int32_t>(std::strlen(data_));
}

THTokenKind THBaseParser::Next() {
  previousStart_ = tokenStart_;
  tokenStart_ = cursor_ = SkipBlanks(tokenEnd_);
  // Which scanner reads this token follows from the kind of the previous one.
  switch (kind_) {
    case mtTagOpen: kind_ = ScanTagName(); break;
    case mtTagName:
    case mtAttrValue:
    case mtTagError: kind_ = ScanInTag(); break;
    case mtAttrName: kind_ = ScanAfterName(); break;
    case mtEquals: kind_ = ScanValue(); break;
    case mtEndTagOpen: kind_ = ScanEndTagName(); break;
    case mtEndTagName: kind_ = ScanEndTagClose(); break;
    default: kind_ = ScanContent(); break;  // at the start and after a token outside tags
  }
  if (kind_ == mtEnd) ReportOpenSections();
  tokenEnd_ = cursor_;
  return kind_;
}

bool THBaseParser::LiteralAt(int32_t pos, std::string_view literal) const {
  for (size_t i = 0; i < literal.size(); ++i)
    if (At(pos + static_cast<int32_t>(i)) != static_cast<unsigned char>(literal[i]))
      return false;  // a mismatch at the terminating NUL stops the loop
  return true;
}

// Only capitals in `keyword` match both cases; its other characters must match exactly. Keywords
// are therefore passed in upper case.
bool THBaseParser::KeywordAt(int32_t pos, std::string_view keyword) const {
  for (size_t i = 0; i < keyword.size(); ++i) {
    const unsigned char c = At(pos + static_cast<int32_t>(i));
    const unsigned char k = static_cast<unsigned char>(keyword[i]);
    const unsigned char lower = (k >= 'A' && k <= 'Z') ? k + ('a' - 'A') : k;
    if (c != k && c != lower) return false;
  }
  return true;
}

// Returns `end_` when nothing is found, so callers can take the result as a position and compare
// it with `end_` to detect failure.
int32_t THBaseParser::Find(int32_t pos, std::string_view literal) const {
  const size_t found = std::string_view(data_, end_).find(literal, pos);
  return found == std::string_view::npos ? end_ : static_cast<int32_t>(found);
}

// `pos` must not exceed `end_`: the length given to memchr would turn negative and wrap.
int32_t THBaseParser::Find(int32_t pos, char stop) const {
  const void* found = std::memchr(data_ + pos, stop, end_ - pos);
  return found ? static_cast<int32_t>(static_cast<const char*>(found) - data_) : end_;
}

int32_t THBaseParser::SkipBlanks(int32_t pos) const {
  return static_cast<int32_t>(SkipWhile(data_ + pos, kBlank) - data_);
}

int32_t THBaseParser::SkipNameChars(int32_t pos) const {
  return static_cast<int32_t>(SkipWhile(data_ + pos, kNameChar) - data_);
}

int32_t THBaseParser::SkipText(int32_t pos) const {
  return static_cast<int32_t>(SkipTextRun(data_ + pos, data_ + end_) - data_);
}

int32_t THBaseParser::SkipTagJunk(int32_t pos) const {
  return static_cast<int32_t>(SkipUntil(data_ + pos, kEndsTagJunk) - data_);
}

void THBaseParser::Report(ParseMsg code, int32_t position, int32_t length) {
  // Qualified because the member of the same name hides the free function.
  tarvel::Report(errors_, code, position, length);
}

// --- Content ----------------------------------------------------------------

THTokenKind THBaseParser::ScanContent() {
  if (rawTextMode_) {
    rawTextMode_ = false;
    return ScanRawText();
  }
  for (;;) {
    const unsigned char c = At(cursor_);
    if (c == '\0') return mtEnd;
    if (c == '>') {
      Report(ParseMsg::GreaterThanInText, cursor_, 1);
      ++cursor_;
      continue;
    }
    if (openSections_ > 0 && LiteralAt(cursor_, "]]>")) {
      cursor_ += 3;
      --openSections_;
      return mtSectionMark;
    }
    if (c != '<') {
      const int32_t start = cursor_;
      cursor_ = SkipText(cursor_);
      if (openSections_ > 0) cursor_ = TextEndBeforeSectionEnd(start, cursor_);
      return mtText;
    }
    if (std::optional<THTokenKind> kind = ScanMarkup()) return *kind;
  }
}

// Everything up to the first "</" that is not inside "<!--" ... "-->".
THTokenKind THBaseParser::ScanRawText() {
  for (cursor_ = Find(cursor_, '<'); cursor_ < end_; cursor_ = Find(cursor_, '<')) {
    // Any "</" ends the run, whatever name follows, even one inside a script's string.
    if (LiteralAt(cursor_, "</")) break;
    if (LiteralAt(cursor_, "<!--")) {
      // The search starts behind the opening, so the dashes of "<!-->" cannot close it. A comment
      // left open takes the rest of the page.
      const int32_t close = Find(cursor_ + 4, "-->");
      cursor_ = close < end_ ? close + 3 : end_;
    } else {
      ++cursor_;
    }
  }
  return mtRawText;
}

std::optional<THTokenKind> THBaseParser::ScanMarkup() {
  const int32_t start = cursor_;
  const unsigned char next = At(start + 1);
  if (Is(next, kNameStart)) {
    tagStart_ = start;
    cursor_ = start + 1;
    return mtTagOpen;
  }
  if (next == '/') {
    if (Is(At(start + 2), kNameStart)) {
      tagStart_ = start;
      cursor_ = start + 2;
      return mtEndTagOpen;
    }
  } else if (next == '!') {
    if (LiteralAt(start + 2, "--"))
      return ScanDelimited(start, 4, "-->", mtComment, ParseMsg::CommentNotClosed);
    if (KeywordAt(start + 2, "DOCTYPE")) return ScanDocType(start);
    if (KeywordAt(start + 2, "[CDATA["))  // reported up to and searched from its second "["
      return ScanDelimited(start, 8, "]]>", mtCData, ParseMsg::CDataCutOff);
    if (SgmlMarkedSections && At(start + 2) == '>') {
      cursor_ = start + 3;
      return mtComment;
    }
    if (const std::optional<TSectionStart> section =
            SgmlMarkedSections ? MarkedSectionStart(start) : std::nullopt)
      return ScanMarkedSection(start, *section);
  } else if (next == '?') {
    if (KeywordAt(start + 2, "XML") && At(start + 5) < 0x21)
      return ScanDeclaration(start, mtXmlDecl, ParseMsg::XmlDeclCutOff);
    return ScanDeclaration(start, mtProcInstr, ParseMsg::ProcInstrCutOff);
  }
  // A stray "<": reported, and it joins the token that follows.
  Report(ParseMsg::LessThanInText, start, 1);
  cursor_ = start + 1;
  return std::nullopt;
}

// An empty keyword list means INCLUDE; of several keywords the one of
// highest precedence holds. A parameter entity reference or a comment in
// the list is not read: such a section is left to the stray "<" rule.
std::optional<THBaseParser::TSectionStart> THBaseParser::MarkedSectionStart(int32_t start) const {
  if (At(start + 2) != '[') return std::nullopt;
  TSectionStatus status = TSectionStatus::Include;
  for (int32_t at = SkipBlanks(start + 3);; at = SkipBlanks(at)) {
    if (At(at) == '[') return TSectionStart{at + 1, status};
    const int32_t wordEnd = SkipNameChars(at);
    const std::optional<TSectionStatus> keyword = SectionKeyword(at, wordEnd);
    if (!keyword) return std::nullopt;
    status = std::max(status, *keyword);
    at = wordEnd;
  }
}

std::optional<THBaseParser::TSectionStatus> THBaseParser::SectionKeyword(int32_t at,
                                                                          int32_t end) const {
  static constexpr std::pair<std::string_view, TSectionStatus> kKeywords[] = {
      {"INCLUDE", TSectionStatus::Include}, {"TEMP", TSectionStatus::Include},
      {"RCDATA", TSectionStatus::RCData},   {"CDATA", TSectionStatus::CData},
      {"IGNORE", TSectionStatus::Ignore},
  };
  for (const auto& [name, status] : kKeywords)
    if (end - at == static_cast<int32_t>(name.size()) && KeywordAt(at, name)) return status;
  return std::nullopt;
}

THTokenKind THBaseParser::ScanMarkedSection(int32_t start, TSectionStart section) {
  switch (section.status) {
    case TSectionStatus::Include:
      if (openSections_++ == 0) outermostSection_ = start;
      cursor_ = section.content;
      return mtSectionMark;
    case TSectionStatus::Ignore: return ScanIgnored(start, section.content - start);
    default: return ScanDelimited(start, section.content - start, "]]>", mtCData, ParseMsg::CDataCutOff);
  }
}

THTokenKind THBaseParser::ScanIgnored(int32_t start, int32_t openLength) {
  int32_t depth = 1;
  for (int32_t at = start + openLength; at < end_;) {
    if (LiteralAt(at, "<![")) {
      ++depth;
      at += 3;
    } else if (LiteralAt(at, "]]>")) {
      at += 3;
      if (--depth == 0) {
        cursor_ = at;
        return mtCData;
      }
    } else {
      ++at;
    }
  }
  cursor_ = end_;
  Report(ParseMsg::CDataCutOff, start, openLength);
  return mtCData;
}

int32_t THBaseParser::TextEndBeforeSectionEnd(int32_t start, int32_t stop) const {
  return At(stop) == '>' && stop - start >= 2 && LiteralAt(stop - 2, "]]") ? stop - 2 : stop;
}

void THBaseParser::ReportOpenSections() {
  if (openSections_ == 0) return;
  openSections_ = 0;
  Report(ParseMsg::MarkedSectionNotClosed, outermostSection_, 3);
}

THTokenKind THBaseParser::ScanDelimited(int32_t start, int32_t openLength, std::string_view close,
                                        THTokenKind kind, ParseMsg cutOff) {
  // `openLength` must cover the whole opening, so that the closing mark is not sought among its
  // characters.
  const int32_t closeAt = Find(start + openLength, close);
  if (closeAt < end_) {
    cursor_ = closeAt + static_cast<int32_t>(close.size());
  } else {
    cursor_ = end_;
    Report(cutOff, start, openLength);
  }
  return kind;
}

THTokenKind THBaseParser::ScanDocType(int32_t start) {
  // 9 is the length of "<!DOCTYPE". A "<" also stops the scan and stays unread, so a tag after an
  // unclosed document type is still found.
  cursor_ = SkipText(start + 9);
  if (At(cursor_) == '>')
    ++cursor_;
  else
    Report(ParseMsg::DocTypeCutOff, start, cursor_ - start - 1);
  return mtDocType;
}

// An XML declaration or a processing instruction: "<?" through ">".
THTokenKind THBaseParser::ScanDeclaration(int32_t start, THTokenKind kind, ParseMsg cutOff) {
  cursor_ = SkipText(start + 2);
  if (At(cursor_) != '>') {
    Report(cutOff, start, cursor_ - start - 1);
    return kind;
  }
  // An XML declaration must end in "?>". One with a bare ">" is reported but still read as a
  // whole.
  if (kind == mtXmlDecl && At(cursor_ - 1) != '?') Report(cutOff, start, cursor_ - start + 1);
  ++cursor_;
  return kind;
}

// --- Start tags ---------------------------------------------------------------

THTokenKind THBaseParser::ScanTagName() {
  cursor_ = SkipNameChars(cursor_);
  return mtTagName;
}

// Also called by `ScanAfterName` and `ScanValue` when no "=" or no value is there, so the token
// found takes the place of the missing one.
THTokenKind THBaseParser::ScanInTag() {
  for (;;) {
    const unsigned char c = At(cursor_);
    if (c == '\0') {
      Report(ParseMsg::StartTagNotClosed, tagStart_, cursor_ - tagStart_);
      return mtEnd;
    }
    if (c == '>') {
      ++cursor_;
      return CloseStartTag(mtTagClose);
    }
    if (c == '/') return ScanSlashInTag();
    if (Is(c, kNameStart)) {
      cursor_ = SkipNameChars(cursor_ + 1);
      return mtAttrName;
    }
    if (c == '<') {
      // A "<" does not end the open tag: in "<a <b>" it is passed over and "b" becomes an
      // attribute name.
      Report(ParseMsg::LessThanInText, cursor_, 1);
      ++cursor_;
      continue;
    }
    const int32_t run = cursor_;
    cursor_ = SkipTagJunk(cursor_);
    Report(ParseMsg::ExtraStringInTag, run, cursor_ - run);
    return mtTagError;
  }
}

THTokenKind THBaseParser::ScanSlashInTag() {
  // A slash closes the tag only directly before ">". In "<br/ >" it is reported as stray, and the
  // ">" then gives a plain mtTagClose.
  const int32_t slash = cursor_++;
  const unsigned char c = At(cursor_);
  if (c == '>') {
    ++cursor_;
    return CloseStartTag(mtEmptyTagClose);
  }
  if (c == '\0') {
    Report(ParseMsg::StartTagNotClosed, tagStart_, cursor_ - tagStart_);
    return mtTagError;
  }
  cursor_ = SkipTagJunk(cursor_);
  Report(ParseMsg::ExtraStringInTag, slash, cursor_ - slash);
  return mtTagError;
}

THTokenKind THBaseParser::CloseStartTag(THTokenKind kind) {
  // The switch waits for the tag's end because the attributes before it must still be read as
  // markup.
  if (rawTextPending_) {
    rawTextPending_ = false;
    rawTextMode_ = true;
  }
  return kind;
}

THTokenKind THBaseParser::ScanAfterName() {
  // `Next` has skipped the blanks, so "a = b" is read like "a=b".
  if (At(cursor_) != '=') return ScanInTag();  // an attribute without a value
  ++cursor_;
  return mtEquals;
}

THTokenKind THBaseParser::ScanValue() {
  const int32_t equals = previousStart_;
  const unsigned char c = At(cursor_);
  if (c == '"' || c == '\'') return ScanQuotedValue(c);
  // No value token is made here: the scan goes on inside the tag, so `b=>` gives mtEquals and then
  // mtTagClose.
  if (c == '\0' || c == '/' || c == '>') {
    Report(ParseMsg::AttrValueMissing, equals, cursor_ - equals);
    return ScanInTag();
  }
  // For "a==b" the first "=" is reported as lacking its value, then "=b" as a stray string.
  if (c == '=') {
    Report(ParseMsg::AttrValueMissing, equals, cursor_ - equals);
    const int32_t run = cursor_;
    while (At(cursor_) > 0x20 && At(cursor_) != '>') ++cursor_;
    Report(ParseMsg::ExtraStringInTag, run, cursor_ - run);
    return mtTagError;
  }
  return ScanUnquotedValue();
}

THTokenKind THBaseParser::ScanQuotedValue(unsigned char quote) {
  const int32_t open = cursor_;
  // Only the same quote ends the value, so it may hold ">", line breaks and the other quote.
  // Without one, the value takes the rest of the page.
  cursor_ = Find(open + 1, static_cast<char>(quote));
  if (cursor_ == end_) {
    Report(ParseMsg::AttrQuoteNotClosed, open, cursor_ - open);
    return mtAttrValue;
  }
  const int32_t close = cursor_++;
  if (Is(At(cursor_), kNameStart)) {
    if (quote == '"')
      Report(ParseMsg::NoBlankAfterAttrValue, close, 2);
    else
      Report(ParseMsg::NoBlankAfterAttrValue, close + 1, 1);
  }
  return mtAttrValue;
}

THTokenKind THBaseParser::ScanUnquotedValue() {
  const int32_t start = cursor_;
  bool plainName = true;
  // A "/" ends the value only directly before ">": "a/b" stays whole, while "all/>" gives "all"
  // and leaves the tag's close unread.
  for (unsigned char c = At(cursor_); c > 0x20 && c != '>' && !(c == '/' && At(cursor_ + 1) == '>');
       c = At(cursor_)) {
    if (c == '<') Report(ParseMsg::LessThanInText, cursor_, 1);
    if (!Is(c, kNameChar)) plainName = false;
    ++cursor_;
  }
  // XHTML wants quotes on every value. Otherwise name characters may go without: "50" passes,
  // "50%" is reported.
  if (XhtmlQuoting)
    Report(ParseMsg::XhtmlAttrValueNeedsQuotes, start, cursor_ - start);
  else if (!plainName)
    Report(ParseMsg::AttrValueNeedsQuotes, start, cursor_ - start);
  return mtAttrValue;
}

// --- End tags -----------------------------------------------------------------

THTokenKind THBaseParser::ScanEndTagName() {
  // Drops a mode still set, so that the content after an end tag is read as markup.
  rawTextMode_ = false;
  cursor_ = SkipNameChars(cursor_);
  return mtEndTagName;
}

THTokenKind THBaseParser::ScanEndTagClose() {
  if (At(cursor_) == '>') {
    ++cursor_;
    return mtEndTagClose;
  }
  const int32_t from = cursor_;
  // Everything up to the next ">" belongs to the end tag, a "<" included: "</p <b>" is one end tag
  // with "<b" reported as stray.
  cursor_ = Find(cursor_, '>');
  if (cursor_ == end_) {
    Report(ParseMsg::EndTagNotClosed, tagStart_, cursor_ - tagStart_);
    return mtEnd;
  }
  Report(ParseMsg::ExtraStringInTag, from, cursor_ - from);
  ++cursor_;
  return mtEndTagClose;
}

}  // namespace tarvel
