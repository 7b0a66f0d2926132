#include "parse/H5FastTree.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "parse/H5TreeFaults.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// Thrown the moment the page leaves the subset; caught at the entry.
struct TOutsideSubset {};

[[noreturn]] void GiveUp() { throw TOutsideSubset(); }

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiAlphanumeric(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// How the tree construction treats an element name; the groups follow the
// standard's "in body" rules.
enum class TTag : uint8_t {
  kOther,
  kHtml,
  kHead,
  kBody,
  kHeadContent,  // base, link, meta: void in the head's rules
  kTitle,
  kStyle,
  kScript,
  kTextarea,
  kIframe,
  kNoscript,
  kClosesP,  // the blocks that close an open p
  kP,
  kHeading,
  kPre,
  kForm,
  kLi,
  kDdDt,
  kButton,
  kA,
  kFormatting,
  kTable,
  kVoidInline,  // area, br, embed, img, keygen, wbr
  kInput,
  kVoidBlock,  // param, source, track
  kHr,
  kSelect,
  kOption,
  kOptgroup,
  kCaption,
  kTableSection,  // tbody, thead, tfoot
  kTr,
  kCell,  // td, th
  kCol,
  kColgroup,
  kUnsupported,
};

struct TTagInfo {
  TTag Tag = TTag::kOther;
  bool Special = false;  // the standard's "special" category
};

const std::unordered_map<std::string_view, TTagInfo>& TagTable() {
  static const std::unordered_map<std::string_view, TTagInfo> table = [] {
    std::unordered_map<std::string_view, TTagInfo> t;
    auto add = [&t](std::initializer_list<std::string_view> names, TTag tag, bool special) {
      for (std::string_view name : names) t[name] = {tag, special};
    };
    add({"html"}, TTag::kHtml, true);
    add({"head"}, TTag::kHead, true);
    add({"body"}, TTag::kBody, true);
    add({"base", "link", "meta"}, TTag::kHeadContent, true);
    add({"title"}, TTag::kTitle, true);
    add({"style"}, TTag::kStyle, true);
    add({"script"}, TTag::kScript, true);
    add({"textarea"}, TTag::kTextarea, true);
    add({"iframe"}, TTag::kIframe, true);
    add({"noscript"}, TTag::kNoscript, true);
    add({"address", "article", "aside", "blockquote", "center", "details", "dir", "div", "dl",
         "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "menu", "nav", "ol",
         "section", "summary", "ul"},
        TTag::kClosesP, true);
    add({"main"}, TTag::kClosesP, false);  // the library's list of special elements lacks it
    add({"p"}, TTag::kP, true);
    add({"h1", "h2", "h3", "h4", "h5", "h6"}, TTag::kHeading, true);
    add({"pre", "listing"}, TTag::kPre, true);
    add({"form"}, TTag::kForm, true);
    add({"li"}, TTag::kLi, true);
    add({"dd", "dt"}, TTag::kDdDt, true);
    add({"button"}, TTag::kButton, true);
    add({"a"}, TTag::kA, false);
    add({"b", "big", "code", "em", "font", "i", "s", "small", "strike", "strong", "tt", "u"},
        TTag::kFormatting, false);
    add({"table"}, TTag::kTable, true);
    add({"area", "br", "embed", "img", "wbr"}, TTag::kVoidInline, true);
    add({"keygen"}, TTag::kVoidInline, false);
    add({"input"}, TTag::kInput, true);
    add({"param"}, TTag::kVoidBlock, true);
    add({"source", "track"}, TTag::kVoidBlock, false);
    add({"hr"}, TTag::kHr, true);
    add({"select"}, TTag::kSelect, true);
    add({"option"}, TTag::kOption, false);
    add({"optgroup"}, TTag::kOptgroup, false);
    add({"caption"}, TTag::kCaption, true);
    add({"tbody", "thead", "tfoot"}, TTag::kTableSection, true);
    add({"tr"}, TTag::kTr, true);
    add({"td", "th"}, TTag::kCell, true);
    add({"col"}, TTag::kCol, true);
    add({"colgroup"}, TTag::kColgroup, true);
    add({"frameset", "frame", "plaintext", "nobr", "applet", "marquee", "object", "image",
         "isindex", "xmp", "noembed", "noframes", "rb", "rp", "rt", "rtc", "math", "svg",
         "template", "menuitem", "basefont", "bgsound"},
        TTag::kUnsupported, true);
    return t;
  }();
  return table;
}

// What the tree builder needs of an element name, one for each of the
// library's tag numbers.
struct TTagEntry {
  TTagInfo Info;
  int32_t NameId = 0;  // TElementNames
  bool Void = false;
};

// The entries by the library's tag number, and the names of up to eight
// letters packed into a word in an open-addressed table: cheaper than the
// library's own lookup, which the longer names take.
class TTagTable {
 public:
  TTagTable() : entries_(static_cast<size_t>(GUMBO_TAG_LAST) + 1) {
    for (size_t tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
      const std::string_view known = gumbo_normalized_tagname(static_cast<GumboTag>(tag));
      const auto found = TagTable().find(known);
      TTagEntry& entry = entries_[tag];
      entry.Info = found == TagTable().end() ? TTagInfo() : found->second;
      entry.NameId = TElementNames::Id(known);
      entry.Void = IsHtml5VoidElement(known);
      if (known.empty() || known.size() > 8) continue;
      size_t slot = Slot(Pack(known));
      while (short_[slot].Entry != nullptr) slot = (slot + 1) % kSlots;
      short_[slot] = {Pack(known), &entry};
    }
    // An element name the library does not know it compares with any other
    // unknown one: such pages take the library's path.
    entries_[GUMBO_TAG_UNKNOWN].Info = {TTag::kUnsupported, false};
    entries_[GUMBO_TAG_LAST].Info = {TTag::kUnsupported, false};
  }

  // `name` in lower case.
  const TTagEntry& Find(std::string_view name) const {
    if (!name.empty() && name.size() <= 8) {
      const uint64_t key = Pack(name);
      for (size_t slot = Slot(key); short_[slot].Entry != nullptr; slot = (slot + 1) % kSlots)
        if (short_[slot].Key == key) return *short_[slot].Entry;
      return entries_[GUMBO_TAG_UNKNOWN];
    }
    const GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned int>(name.size()));
    return entries_[static_cast<size_t>(tag)];
  }

 private:
  static constexpr size_t kSlots = 512;
  struct TSlot {
    uint64_t Key = 0;
    const TTagEntry* Entry = nullptr;
  };
  static uint64_t Pack(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < name.size(); ++i) key |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return key;
  }
  static size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 55); }

  std::vector<TTagEntry> entries_;
  TSlot short_[kSlots];
};

const TTagEntry& LookUpTag(std::string_view name) {
  static const TTagTable table;
  return table.Find(name);
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates)
// without a NUL. The library reads any other byte sequence as U+FFFD, one
// byte after the other, so that its spans stay byte offsets: only the
// names and values it gives need checking.
bool IsUtf8WithoutNul(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  while (p < end) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (((word | ((word - kOnes) & ~word)) & kHigh) != 0) break;  // a high bit or a NUL
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    const auto left = end - p;
    auto tail = [p](int32_t i) { return (p[i] & 0xC0) == 0x80; };
    if (c < 0x80) {
      if (c == 0) return false;
      ++p;
    } else if (c < 0xC2) {
      return false;
    } else if (c < 0xE0) {
      if (left < 2 || !tail(1)) return false;
      p += 2;
    } else if (c < 0xF0) {
      // E0 needs A0 and up (no overlong form), ED at most 9F (no surrogate).
      if (left < 3 || !tail(1) || !tail(2) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F))
        return false;
      p += 3;
    } else if (c <= 0xF4) {
      if (left < 4 || !tail(1) || !tail(2) || !tail(3) || (c == 0xF0 && p[1] < 0x90) ||
          (c == 0xF4 && p[1] > 0x8F))
        return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Whether `text` holds what the library replaces with U+FFFD in names and
// values: bytes that are no UTF-8, controls other than blanks,
// noncharacters.
bool HoldsReplacedCharacter(std::string_view text) {
  if (!IsUtf8WithoutNul(text)) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F) return true;
    if (c < 0xC2) continue;
    const auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : 0);
    if (c == 0xC2 && next < 0xA0) return true;  // U+0080 to U+009F
    if (c == 0xEF && i + 2 < text.size()) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if ((next == 0xB7 && last >= 0x90 && last <= 0xAF) || (next == 0xBF && last >= 0xBE)) return true;
    }
    // U+nFFFE and U+nFFFF of the other planes: F? ?F BF BE/BF.
    if (c >= 0xF0 && i + 3 < text.size() && (next & 0x0F) == 0x0F &&
        static_cast<unsigned char>(text[i + 2]) == 0xBF && static_cast<unsigned char>(text[i + 3]) >= 0xBE)
      return true;
  }
  return false;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A numeric reference the library turns into its own character without
// any correction: printable, no control, surrogate or non-character.
bool IsPlainCodePoint(uint32_t code) {
  if (code == '\t' || code == '\n') return true;
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  if (code >= 0xFDD0 && code <= 0xFDEF) return false;
  if ((code & 0xFFFE) == 0xFFFE) return false;
  return code <= 0x10FFFF;
}

// The digits of a numeric reference from `from`, just past its "#": the
// code they give (capped, so that no count overflows) and where they end.
struct TNumber {
  uint32_t Code = 0;
  size_t End = 0;
  bool Digits = false;
};
TNumber ReadNumber(std::string_view text, size_t from) {
  TNumber number;
  size_t i = from;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t first = i;
  for (; i < text.size(); ++i) {
    const char d = text[i];
    uint32_t digit = 0;
    if (d >= '0' && d <= '9')
      digit = static_cast<uint32_t>(d - '0');
    else if (hex && std::isxdigit(static_cast<unsigned char>(d)) != 0)
      digit = static_cast<uint32_t>((d | 0x20) - 'a' + 10);
    else
      break;
    number.Code = std::min<uint32_t>(number.Code * (hex ? 16 : 10) + digit, 0x110000);
  }
  number.End = i;
  number.Digits = i > first;
  return number;
}

// The value of an attribute as the library gives it: the references it
// decodes and line breaks as one "\n". A reference outside the few it
// knows here, or one the library would read with a parse error, leaves the
// subset.
std::string AttributeValue(std::string_view raw) {
  if (raw.find_first_of("&\r") == std::string_view::npos) return std::string(raw);
  std::string value;
  value.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '\r') {
      value += '\n';
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c != '&') {
      value += c;
      ++i;
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] == '#') {
      const TNumber number = ReadNumber(raw, i + 2);
      if (!number.Digits || number.End >= raw.size() || raw[number.End] != ';' ||
          !IsPlainCodePoint(number.Code))
        GiveUp();
      AppendUtf8(value, number.Code);
      i = number.End + 1;
      continue;
    }
    size_t j = i + 1;
    while (j < raw.size() && IsAsciiAlphanumeric(raw[j])) ++j;
    const std::string_view run = raw.substr(i + 1, j - i - 1);
    if (j < raw.size() && raw[j] == ';') {
      static const std::pair<std::string_view, std::string_view> kKnown[] = {
          {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
      const auto known = std::find_if(std::begin(kKnown), std::end(kKnown),
                                      [run](const auto& entry) { return entry.first == run; });
      if (known != std::end(kKnown)) {
        value += known->second;
        i = j + 1;
        continue;
      }
    }
    // Any name the library might take, whole or as a prefix, leaves the
    // subset; a name it cannot take stays as written. No name of the
    // standard is longer than 32 letters.
    std::string name;
    for (size_t len = 1; len <= std::min<size_t>(run.size(), 32); ++len) {
      name.assign(run.substr(0, len));
      if (IsHtml5NamedReference(name) || IsHtml5NamedReference(name + ";")) GiveUp();
    }
    value += '&';
    ++i;
  }
  return value;
}

enum class TKind : uint8_t { kText, kStart, kEnd, kComment, kEof };

struct TRawAttribute {
  int32_t NamePos;
  int32_t NameLen;
  int32_t ValuePos;  // the value as the library's piece covers it
  int32_t ValueLen;
  int32_t InnerPos;  // the value without its quotes
  int32_t InnerLen;
  bool HasValue;
};

struct TToken {
  TKind Kind = TKind::kEof;
  int32_t Pos = 0;
  int32_t End = 0;
  TTagInfo Info;
  const TTagEntry* Entry = nullptr;
  std::string_view Name;  // lower case, in the builder's buffer
  std::vector<TRawAttribute> Attributes;
};

enum class TMode : uint8_t {
  kInitial,
  kBeforeHtml,
  kBeforeHead,
  kInHead,
  kAfterHead,
  kInBody,
  kInTable,
  kInCaption,
  kInColumnGroup,
  kInTableBody,
  kInRow,
  kInCell,
  kInSelect,
  kAfterBody,
  kAfterAfterBody,
};

// Everyday pages stay far below these; beyond them the stack and list
// walks of the tree construction would cost more than a pass over the page,
// and the library (within its own limits) takes the page.
constexpr size_t kMaxDepth = 128;
constexpr size_t kMaxFormatting = 32;

// The scopes of the standard's "has an element in ... scope".
enum class TScope : uint8_t { kDefault, kListItem, kButton, kTable };

class TFastBuilder {
 public:
  TFastBuilder(std::string_view text, TSourceSpan docType, THElement& root,
               const std::function<void()>& yield)
      : text_(text), size_(static_cast<int32_t>(text.size())), docType_(docType), root_(root),
        yield_(yield) {}

  void Build() {
    while (true) {
      if (yield_ && ++sinceYield_ % 256 == 0) yield_();
      Lex();
      Dispatch();
      if (token_.Kind == TKind::kEof) break;
    }
    SetCurrent(TKind::kEof, size_, size_);
    Flush();
    while (!stack_.empty()) Pop();
  }

  bool HasContent() const { return hasContent_; }

 private:
  // An open element, or an entry of the list of active formatting
  // elements (a null node for a marker); names compare by their entries.
  struct TOpen {
    THElement* Node;
    const TTagEntry* Entry;
    const TTagInfo& Info() const { return Entry->Info; }
  };

  static const TTagEntry* Known(std::string_view name) { return &LookUpTag(name); }

  // --- The tokenizer ---------------------------------------------------------

  void Lex() {
    TToken& t = token_;
    t.Attributes.clear();
    t.Pos = pos_;
    if (pos_ >= size_) {
      t.Kind = TKind::kEof;
      t.End = size_;
      return;
    }
    if (pos_ == docType_.Pos) {
      if (mode_ != TMode::kInitial) GiveUp();
      // The DOCTYPE is no token of the tree: the root holds its node first.
      pos_ += docType_.Len;
      mode_ = TMode::kBeforeHtml;
      Lex();
      return;
    }
    if (text_[pos_] == '<' && pos_ + 1 < size_) {
      const char next = text_[pos_ + 1];
      if (IsAsciiLetter(next)) return LexStartTag();
      if (next == '/') return LexEndTag();
      if (next == '!') return LexComment();
      if (next == '?') GiveUp();
    }
    LexText();
  }

  // Characters up to the next "<" that opens a tag, a comment or a markup
  // declaration; a "<" before anything else is a character.
  void LexText() {
    TToken& t = token_;
    t.Kind = TKind::kText;
    int32_t at = pos_ + 1;
    while (true) {
      const void* found = std::memchr(text_.data() + at, '<', static_cast<size_t>(size_ - at));
      if (found == nullptr) {
        at = size_;
        break;
      }
      at = static_cast<int32_t>(static_cast<const char*>(found) - text_.data());
      if (at + 1 < size_) {
        const char next = text_[at + 1];
        if (IsAsciiLetter(next) || next == '/' || next == '!' || next == '?') break;
      }
      ++at;
    }
    t.End = at;
    pos_ = at;
  }

  int32_t ReadName(int32_t from) {
    int32_t i = from;
    while (i < size_ && !IsBlank(text_[i]) && text_[i] != '/' && text_[i] != '>') ++i;
    if (i >= size_) GiveUp();
    // No name the library knows is longer than the buffer.
    if (static_cast<size_t>(i - from) > sizeof(nameBuffer_)) GiveUp();
    for (int32_t k = from; k < i; ++k) nameBuffer_[k - from] = LowerAscii(text_[k]);
    const std::string_view name(nameBuffer_, static_cast<size_t>(i - from));
    token_.Name = name;
    token_.Entry = &LookUpTag(name);
    token_.Info = token_.Entry->Info;
    if (token_.Info.Tag == TTag::kUnsupported) GiveUp();
    return i;
  }

  int32_t SkipBlanks(int32_t i) const {
    while (i < size_ && IsBlank(text_[i])) ++i;
    if (i >= size_) GiveUp();
    return i;
  }

  void LexStartTag() {
    TToken& t = token_;
    t.Kind = TKind::kStart;
    int32_t i = ReadName(pos_ + 1);
    while (true) {
      i = SkipBlanks(i);
      const char c = text_[i];
      if (c == '>') {
        ++i;
        break;
      }
      if (c == '/') {
        if (i + 1 >= size_ || text_[i + 1] != '>') GiveUp();
        i += 2;
        break;
      }
      i = LexAttribute(i);
      if (t.Attributes.size() > static_cast<size_t>(kHtml5Limits.attributes)) GiveUp();
    }
    t.End = i;
    pos_ = i;
  }

  // One attribute from `i`, its name's first letter; returns where the
  // next one may start. A value without quotes after blanks around its "="
  // (where the library's pieces are not checked here) and any tokenizer
  // parse error leave the subset.
  int32_t LexAttribute(int32_t i) {
    if (text_[i] == '=') GiveUp();
    const int32_t nameStart = i;
    while (i < size_ && !IsBlank(text_[i]) && text_[i] != '/' && text_[i] != '>' && text_[i] != '=') {
      if (text_[i] == '"' || text_[i] == '\'' || text_[i] == '<') GiveUp();
      ++i;
    }
    if (i >= size_) GiveUp();
    TRawAttribute attribute{nameStart, i - nameStart, nameStart, i - nameStart, 0, 0, false};
    const int32_t afterName = i;
    const int32_t equals = SkipBlanks(i);
    if (text_[equals] != '=') {
      token_.Attributes.push_back(attribute);
      return afterName;
    }
    const int32_t value = SkipBlanks(equals + 1);
    const char quote = text_[value];
    attribute.HasValue = true;
    if (quote == '"' || quote == '\'') {
      const void* close = std::memchr(text_.data() + value + 1, quote,
                                      static_cast<size_t>(size_ - value - 1));
      if (close == nullptr) GiveUp();
      const auto closePos = static_cast<int32_t>(static_cast<const char*>(close) - text_.data());
      attribute.ValuePos = value;
      attribute.ValueLen = closePos + 1 - value;
      attribute.InnerPos = value + 1;
      attribute.InnerLen = closePos - value - 1;
      i = closePos + 1;
      if (i >= size_ || !(IsBlank(text_[i]) || text_[i] == '/' || text_[i] == '>')) GiveUp();
    } else {
      if (quote == '>' || equals != afterName || value != equals + 1) GiveUp();
      i = value;
      // A reference moves the start of the library's piece.
      while (i < size_ && !IsBlank(text_[i]) && text_[i] != '>') {
        if (std::strchr("\"'<=`&", text_[i]) != nullptr) GiveUp();
        ++i;
      }
      if (i >= size_) GiveUp();
      attribute.ValuePos = value;
      attribute.ValueLen = i - value;
      attribute.InnerPos = value;
      attribute.InnerLen = i - value;
    }
    token_.Attributes.push_back(attribute);
    return i;
  }

  void LexEndTag() {
    TToken& t = token_;
    t.Kind = TKind::kEnd;
    if (pos_ + 2 >= size_ || !IsAsciiLetter(text_[pos_ + 2])) GiveUp();
    const int32_t i = SkipBlanks(ReadName(pos_ + 2));
    if (text_[i] != '>') GiveUp();
    t.End = i + 1;
    pos_ = t.End;
  }

  void LexComment() {
    TToken& t = token_;
    t.Kind = TKind::kComment;
    const std::string_view rest = text_.substr(static_cast<size_t>(pos_));
    if (!rest.starts_with("<!--")) GiveUp();
    const std::string_view body = rest.substr(4);
    if (body.starts_with(">") || body.starts_with("->")) GiveUp();
    const size_t close = body.find("-->");
    if (close == std::string_view::npos || body.substr(0, close + 2).find("--!") != std::string_view::npos)
      GiveUp();
    t.End = pos_ + 4 + static_cast<int32_t>(close) + 3;
    pos_ = t.End;
  }

  // Where the end tag that closes raw text or escapable raw text of `name`
  // starts, from `from` on.
  int32_t RawTextEnd(int32_t from, std::string_view name) const {
    for (size_t at = text_.find("</", static_cast<size_t>(from)); at != std::string_view::npos;
         at = text_.find("</", at + 2)) {
      const size_t after = at + 2 + name.size();
      if (after >= text_.size()) break;
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k) same = LowerAscii(text_[at + 2 + k]) == name[k];
      if (same && (IsBlank(text_[after]) || text_[after] == '/' || text_[after] == '>'))
        return static_cast<int32_t>(at);
    }
    GiveUp();
  }

  // --- The tree --------------------------------------------------------------

  void SetCurrent(TKind kind, int32_t pos, int32_t end) {
    currentKind_ = kind;
    currentPos_ = pos;
    currentEnd_ = end;
  }

  THElement& CurrentNode() const { return stack_.empty() ? root_ : *stack_.back().Node; }
  const TOpen& Top() const { return stack_.back(); }
  bool TopIs(TTag tag) const { return !stack_.empty() && stack_.back().Info().Tag == tag; }

  static int32_t DepthUnder(const THElement& parent) {
    return parent.Kind == nkRoot ? 1 : parent.Depth + 1;
  }

  void InsertCharacters(int32_t from, int32_t to) {
    if (from >= to) return;
    if (textStart_ < 0) {
      // The library reads CR LF as one line feed, whose piece is the LF.
      const bool crLf = text_[from] == '\r' && from + 1 < size_ && text_[from + 1] == '\n';
      textStart_ = crLf ? from + 1 : from;
      textBlank_ = true;
    }
    for (int32_t i = from; i < to && textBlank_; ++i) textBlank_ = IsBlank(text_[i]);
  }

  // The library makes the text node when the next node comes or an element
  // closes: it spans up to the token at hand.
  void Flush() {
    if (textStart_ < 0) return;
    THElement& parent = CurrentNode();
    if (parent.Kind != nkRoot) {
      const TTag tag = Top().Info().Tag;
      const bool raw = tag == TTag::kScript || tag == TTag::kStyle;
      auto leaf = root_.NewNode(raw ? nkScript : nkText);
      leaf->Depth = DepthUnder(parent);
      leaf->TextPos = textStart_;
      leaf->TextLen = currentPos_ - textStart_;
      THElement::SetParent(std::move(leaf), &parent);
      if (!textBlank_) hasContent_ = true;
    }
    textStart_ = -1;
  }

  void InsertComment(THElement& parent) {
    Flush();
    auto comment = root_.NewNode(nkComment);
    comment->Depth = DepthUnder(parent);
    comment->TextPos = token_.Pos;
    comment->TextLen = token_.End - token_.Pos;
    THElement::SetParent(std::move(comment), &parent);
  }

  THElement* Attach(std::unique_ptr<THElement> element, const TTagEntry* entry) {
    if (stack_.size() >= kMaxDepth) GiveUp();
    THElement& parent = CurrentNode();
    element->Depth = DepthUnder(parent);
    THElement* added = THElement::SetParent(std::move(element), &parent);
    stack_.push_back({added, entry});
    return added;
  }

  std::unique_ptr<THElement> NewElement(std::string_view name, const TTagEntry& entry) {
    auto element = root_.NewNode(nkElement);
    element->Name = name;
    element->NameId = entry.NameId;
    element->IsEmpty = entry.Void;
    return element;
  }

  // The element of the start tag at hand, as the current node's last child.
  THElement* Insert() {
    Flush();
    auto element = NewElement(token_.Name, *token_.Entry);
    element->StartTagPos = token_.Pos;
    element->StartTagLen = token_.End - token_.Pos;
    if (token_.End - token_.Pos > 0) hasContent_ = true;
    for (const TRawAttribute& raw : token_.Attributes) {
      const std::string_view name =
          text_.substr(static_cast<size_t>(raw.NamePos), static_cast<size_t>(raw.NameLen));
      if (HoldsReplacedCharacter(name)) GiveUp();
      auto attribute = root_.NewAttribute();
      attribute->Name.assign(name);
      for (char& c : attribute->Name) c = LowerAscii(c);
      attribute->NamePos = raw.NamePos;
      attribute->NameLen = raw.NameLen;
      attribute->ValuePos = raw.ValuePos;
      attribute->ValueLen = raw.ValueLen;
      if (raw.HasValue) {
        const std::string_view inner =
            text_.substr(static_cast<size_t>(raw.InnerPos), static_cast<size_t>(raw.InnerLen));
        if (HoldsReplacedCharacter(inner)) GiveUp();
        attribute->Value = AttributeValue(inner);
        const size_t equals = text_.substr(0, static_cast<size_t>(raw.ValuePos))
                                  .find('=', static_cast<size_t>(raw.NamePos + raw.NameLen));
        attribute->EqualsPos = equals == std::string_view::npos ? 0 : static_cast<int32_t>(equals);
      }
      // The library reads the names after a repeated one in ways of its own.
      if (!element->AddAttribute(attribute)) GiveUp();
    }
    return Attach(std::move(element), token_.Entry);
  }

  // An element the parser adds without a tag; it starts where the token at
  // hand does.
  THElement* InsertImplied(std::string_view name) {
    Flush();
    const TTagEntry& entry = LookUpTag(name);
    auto element = NewElement(name, entry);
    element->StartTagPos = currentPos_;
    return Attach(std::move(element), &entry);
  }

  // A copy of a formatting element for the reconstruction: the same tag
  // spans and attributes. The library does not let the text at hand in
  // first.
  THElement* InsertCopy(const TOpen& original) {
    const THElement& from = *original.Node;
    auto element = NewElement(from.Name, *original.Entry);
    element->StartTagPos = from.StartTagPos;
    element->StartTagLen = from.StartTagLen;
    element->EndTagPos = from.EndTagPos;
    element->EndTagLen = from.EndTagLen;
    MarkCopy(*element);
    for (const THAttribute* attribute : from.Attributes) {
      auto copy = root_.NewAttribute();
      copy->Name = attribute->Name;
      copy->NamePos = attribute->NamePos;
      copy->NameLen = attribute->NameLen;
      copy->EqualsPos = attribute->EqualsPos;
      copy->Value = attribute->Value;
      copy->ValuePos = attribute->ValuePos;
      copy->ValueLen = attribute->ValueLen;
      element->AddAttribute(copy);
    }
    return Attach(std::move(element), original.Entry);
  }

  // Until the tree is finished, EndTagOmitted holds whether the element was
  // closed by anything but its own end tag, ClosedAtStartTag whether it is
  // a reconstructed copy; Finish gives both their meaning back.
  static void MarkImplicitEnd(THElement& element, bool implicit) { element.EndTagOmitted = implicit; }
  static void MarkCopy(THElement& element) { element.ClosedAtStartTag = true; }

  void Pop() {
    Flush();
    THElement& node = *stack_.back().Node;
    const TTag tag = stack_.back().Info().Tag;
    const bool byOwnEnd = currentKind_ == TKind::kEnd && token_.Kind == TKind::kEnd &&
                          token_.Entry == stack_.back().Entry;
    stack_.pop_back();
    if ((closedBody_ && tag == TTag::kBody) || (closedHtml_ && tag == TTag::kHtml)) return;
    MarkImplicitEnd(node, !byOwnEnd);
    RecordEnd(node);
  }

  void RecordEnd(THElement& node) const {
    node.EndTagPos = currentPos_;
    node.EndTagLen = currentKind_ == TKind::kEnd ? currentEnd_ - currentPos_ : 0;
  }

  void PopUntil(const TTagEntry* entry) {
    while (!stack_.empty()) {
      const bool last = Top().Entry == entry;
      Pop();
      if (last) return;
    }
  }
  void PopUntil(const THElement* node) {
    while (!stack_.empty()) {
      const bool last = Top().Node == node;
      Pop();
      if (last) return;
    }
  }

  static bool IsScopeBoundary(const TOpen& open, TScope scope) {
    const TTag tag = open.Info().Tag;
    if (tag == TTag::kHtml || tag == TTag::kTable) return true;
    if (scope == TScope::kTable) return false;
    if (tag == TTag::kCaption || tag == TTag::kCell) return true;
    if (scope == TScope::kListItem) {
      static const TTagEntry* const ol = Known("ol");
      static const TTagEntry* const ul = Known("ul");
      return open.Entry == ol || open.Entry == ul;
    }
    return scope == TScope::kButton && tag == TTag::kButton;
  }

  bool InScope(const TTagEntry* entry, TScope scope) const {
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      if (open->Entry == entry) return true;
      if (IsScopeBoundary(*open, scope)) return false;
    }
    return false;
  }

  bool HeadingInScope() const {
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      if (open->Info().Tag == TTag::kHeading) return true;
      if (IsScopeBoundary(*open, TScope::kDefault)) return false;
    }
    return false;
  }

  // dd, dt, li, option, optgroup, p.
  static bool HasImpliedEnd(TTag tag) {
    return tag == TTag::kDdDt || tag == TTag::kLi || tag == TTag::kOption ||
           tag == TTag::kOptgroup || tag == TTag::kP;
  }

  void GenerateImpliedEndTags(const TTagEntry* except = nullptr) {
    while (!stack_.empty() && HasImpliedEnd(Top().Info().Tag) && Top().Entry != except) Pop();
  }

  void CloseImplicitly(const TTagEntry* entry) {
    GenerateImpliedEndTags(entry);
    PopUntil(entry);
  }

  void CloseP() {
    static const TTagEntry* const p = Known("p");
    if (InScope(p, TScope::kButton)) CloseImplicitly(p);
  }

  // --- Active formatting elements (a null entry is a marker) -----------------

  bool IsOpen(const THElement* node) const {
    return std::any_of(stack_.rbegin(), stack_.rend(),
                       [node](const TOpen& open) { return open.Node == node; });
  }

  void Reconstruct() {
    if (formatting_.empty()) return;
    size_t i = formatting_.size() - 1;
    if (formatting_[i].Node == nullptr || IsOpen(formatting_[i].Node)) return;
    while (i > 0 && formatting_[i - 1].Node != nullptr && !IsOpen(formatting_[i - 1].Node)) --i;
    for (; i < formatting_.size(); ++i) formatting_[i].Node = InsertCopy(formatting_[i]);
  }

  // Same name and the same attributes with the same values.
  static bool IsIdentical(const THElement& a, const THElement& b) {
    if (a.Name != b.Name || a.AttributeCount() != b.AttributeCount()) return false;
    return std::all_of(a.Attributes.begin(), a.Attributes.end(), [&b](const THAttribute* attribute) {
      const int32_t other = b.IndexOfAttribute(attribute->Name);
      return other >= 0 && b.AttributeValue(other) == attribute->Value;
    });
  }

  // The Noah's Ark clause: of three identical entries since the last
  // marker the earliest goes.
  void AddFormatting(THElement* node) {
    int32_t identical = 0;
    size_t earliest = formatting_.size();
    for (size_t i = formatting_.size(); i > 0 && formatting_[i - 1].Node != nullptr; --i) {
      if (IsIdentical(*formatting_[i - 1].Node, *node)) {
        ++identical;
        earliest = i - 1;
      }
    }
    if (identical >= 3) formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
    if (formatting_.size() >= kMaxFormatting) GiveUp();
    formatting_.push_back({node, token_.Entry});
  }

  void ClearFormattingToMarker() {
    while (!formatting_.empty()) {
      const bool marker = formatting_.back().Node == nullptr;
      formatting_.pop_back();
      if (marker) return;
    }
  }

  void RemoveFormatting(const THElement* node) {
    const auto entry = std::find_if(formatting_.begin(), formatting_.end(),
                                    [node](const TOpen& open) { return open.Node == node; });
    if (entry != formatting_.end()) formatting_.erase(entry);
  }

  // The end tag of a formatting element: the cases without a furthest
  // block; the rest of the adoption agency leaves the subset.
  void EndFormatting() {
    const TTagEntry* subject = token_.Entry;
    const bool listed = std::any_of(formatting_.begin(), formatting_.end(),
                                    [this](const TOpen& open) { return open.Node == Top().Node; });
    if (Top().Entry == subject && !listed) {
      Pop();
      return;
    }
    const THElement* formatting = nullptr;
    for (auto entry = formatting_.rbegin(); entry != formatting_.rend(); ++entry) {
      if (entry->Node == nullptr) return;
      if (entry->Entry == subject) {
        formatting = entry->Node;
        break;
      }
    }
    if (formatting == nullptr) return;
    const auto open = std::find_if(stack_.begin(), stack_.end(),
                                   [formatting](const TOpen& o) { return o.Node == formatting; });
    if (open == stack_.end()) {
      RemoveFormatting(formatting);
      return;
    }
    if (!InScope(subject, TScope::kDefault)) return;
    if (std::any_of(open + 1, stack_.end(), [](const TOpen& o) { return o.Info().Special; })) GiveUp();
    PopUntil(formatting);
    RemoveFormatting(formatting);
  }

  // --- Insertion modes --------------------------------------------------------

  bool IsStart(TTag tag) const { return token_.Kind == TKind::kStart && token_.Info.Tag == tag; }
  bool IsEnd(TTag tag) const { return token_.Kind == TKind::kEnd && token_.Info.Tag == tag; }
  bool IsEndNamed(std::initializer_list<std::string_view> names) const {
    return token_.Kind == TKind::kEnd &&
           std::find(names.begin(), names.end(), token_.Name) != names.end();
  }

  void Dispatch() {
    if (token_.Kind == TKind::kEnd) {
      if (token_.Info.Tag == TTag::kBody) closedBody_ = true;
      if (token_.Info.Tag == TTag::kHtml) closedHtml_ = true;
    }
    if (token_.Kind == TKind::kText) return HandleText(token_.Pos, token_.End);
    SetCurrent(token_.Kind, token_.Pos, token_.End);
    // The library's table text ends at any other token.
    if (mode_ == TMode::kInTable || mode_ == TMode::kInTableBody || mode_ == TMode::kInRow) Flush();
    while (Handle()) {
    }
  }

  // Characters, split where the mode treats blanks apart.
  void HandleText(int32_t from, int32_t to) {
    // In the body's modes a blank counts apart only for whether the page
    // has content.
    const bool bodyLike = mode_ == TMode::kInBody || mode_ == TMode::kInCaption ||
                          mode_ == TMode::kInCell || mode_ == TMode::kInSelect;
    if (!(bodyLike && hasContent_)) CheckReferences(from, to);
    while (from < to) {
      SetCurrent(TKind::kText, from, to);
      int32_t blanks = from;
      while (blanks < to && IsBlank(text_[blanks])) ++blanks;
      switch (mode_) {
        case TMode::kInitial:
        case TMode::kBeforeHtml:
        case TMode::kBeforeHead:
          if (blanks == to) return;
          from = blanks;
          SetCurrent(TKind::kText, from, to);
          if (mode_ == TMode::kBeforeHead) {
            InsertImplied("head");
            mode_ = TMode::kInHead;
          } else {
            htmlElement_ = InsertImplied("html");
            mode_ = TMode::kBeforeHead;
          }
          break;
        case TMode::kInHead:
        case TMode::kAfterHead:
          InsertCharacters(from, blanks);
          if (blanks == to) return;
          from = blanks;
          SetCurrent(TKind::kText, from, to);
          if (mode_ == TMode::kInHead) {
            Pop();
            mode_ = TMode::kAfterHead;
          } else {
            InsertImplied("body");
            mode_ = TMode::kInBody;
          }
          break;
        case TMode::kInTable:
        case TMode::kInTableBody:
        case TMode::kInRow:
        case TMode::kInColumnGroup:
          if (blanks != to) GiveUp();  // foster parenting
          InsertCharacters(from, to);
          return;
        case TMode::kInSelect:
          InsertCharacters(from, to);
          return;
        case TMode::kAfterBody:
        case TMode::kAfterAfterBody:
          if (blanks != to) GiveUp();
          [[fallthrough]];
        default:
          Reconstruct();
          InsertCharacters(from, to);
          return;
      }
    }
  }

  // A reference the library decodes to a blank makes its character count
  // as one, where the modes treat blanks apart.
  void CheckReferences(int32_t from, int32_t to) const {
    const std::string_view run = text_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    for (size_t at = run.find('&'); at != std::string_view::npos; at = run.find('&', at + 1)) {
      const std::string_view rest = run.substr(at + 1);
      if (rest.starts_with("Tab;") || rest.starts_with("NewLine;")) GiveUp();
      if (!rest.starts_with("#")) continue;
      const uint32_t code = ReadNumber(rest, 1).Code;
      if (code == 9 || code == 10 || code == 12 || code == 13 || code == 32) GiveUp();
    }
  }

  // Returns whether the token is to be handled again in the new mode.
  bool Handle() {
    switch (mode_) {
      case TMode::kInitial:
        if (token_.Kind == TKind::kComment) {
          InsertComment(root_);
          return false;
        }
        GiveUp();  // content before the DOCTYPE
      case TMode::kBeforeHtml: return BeforeHtml();
      case TMode::kBeforeHead: return BeforeHead();
      case TMode::kInHead: return InHead();
      case TMode::kAfterHead: return AfterHead();
      case TMode::kInBody: return InBody();
      case TMode::kInTable: return InTable();
      case TMode::kInCaption: return InCaption();
      case TMode::kInColumnGroup: return InColumnGroup();
      case TMode::kInTableBody: return InTableBody();
      case TMode::kInRow: return InRow();
      case TMode::kInCell: return InCell();
      case TMode::kInSelect: return InSelect();
      case TMode::kAfterBody: return AfterBody();
      case TMode::kAfterAfterBody: return AfterAfterBody();
    }
    return false;
  }

  bool IgnoredEndBeforeBody() const {
    return token_.Kind == TKind::kEnd && !IsEndNamed({"head", "body", "html", "br"});
  }

  bool BeforeHtml() {
    if (token_.Kind == TKind::kComment) {
      InsertComment(root_);
      return false;
    }
    if (IsStart(TTag::kHtml)) {
      htmlElement_ = Insert();
      mode_ = TMode::kBeforeHead;
      return false;
    }
    if (IgnoredEndBeforeBody()) return false;
    htmlElement_ = InsertImplied("html");
    mode_ = TMode::kBeforeHead;
    return true;
  }

  bool BeforeHead() {
    if (token_.Kind == TKind::kComment) {
      InsertComment(CurrentNode());
      return false;
    }
    if (IsStart(TTag::kHtml)) GiveUp();
    if (IsStart(TTag::kHead)) {
      Insert();
      mode_ = TMode::kInHead;
      return false;
    }
    if (IgnoredEndBeforeBody()) return false;
    InsertImplied("head");
    mode_ = TMode::kInHead;
    return true;
  }

  // The start tags the head's rules take wherever they stand.
  bool HeadContent() {
    switch (token_.Info.Tag) {
      case TTag::kHeadContent:
        Insert();
        Pop();
        return true;
      case TTag::kTitle: RawText(true); return true;
      case TTag::kStyle: RawText(false); return true;
      case TTag::kScript: ScriptText(); return true;
      default: return false;
    }
  }

  bool InHead() {
    if (token_.Kind == TKind::kComment) {
      InsertComment(CurrentNode());
      return false;
    }
    if (token_.Kind == TKind::kStart) {
      if (HeadContent()) return false;
      if (IsStart(TTag::kHtml) || IsStart(TTag::kHead) || IsStart(TTag::kNoscript)) GiveUp();
    }
    if (IsEnd(TTag::kHead)) {
      Pop();
      mode_ = TMode::kAfterHead;
      return false;
    }
    if (IgnoredEndBeforeBody()) return false;
    Pop();
    mode_ = TMode::kAfterHead;
    return true;
  }

  bool AfterHead() {
    if (token_.Kind == TKind::kComment) {
      InsertComment(CurrentNode());
      return false;
    }
    if (IsStart(TTag::kBody)) {
      Insert();
      mode_ = TMode::kInBody;
      return false;
    }
    if (token_.Kind == TKind::kStart &&
        (token_.Info.Tag == TTag::kHtml || token_.Info.Tag == TTag::kHead ||
         token_.Info.Tag == TTag::kHeadContent || token_.Info.Tag == TTag::kTitle ||
         token_.Info.Tag == TTag::kStyle || token_.Info.Tag == TTag::kScript))
      GiveUp();
    if (token_.Kind == TKind::kEnd && !IsEndNamed({"body", "html", "br"})) return false;
    InsertImplied("body");
    mode_ = TMode::kInBody;
    return true;
  }

  // Raw text (`escapable` false) or escapable raw text up to the element's
  // end tag; the library's "text" mode.
  void RawText(bool escapable) {
    Insert();
    if (token_.Info.Tag == TTag::kTextarea) SkipLineFeed();
    const int32_t end = RawTextEnd(pos_, token_.Name);
    FinishRawText(end, escapable);
  }

  // Script data: a script that opens a comment and a script inside it
  // would need the double-escaped states.
  void ScriptText() {
    Insert();
    const int32_t end = RawTextEnd(pos_, "script");
    const std::string_view content = text_.substr(static_cast<size_t>(pos_), static_cast<size_t>(end - pos_));
    const size_t comment = content.find("<!--");
    if (comment != std::string_view::npos) {
      std::string lower(content.substr(comment));
      for (char& c : lower) c = LowerAscii(c);
      if (lower.find("<script") != std::string::npos) GiveUp();
    }
    FinishRawText(end, false);
  }

  void FinishRawText(int32_t end, bool escapable) {
    if (escapable) CheckReferences(pos_, end);
    InsertCharacters(pos_, end);
    // The end tag: "</name", blanks, ">".
    const std::string_view name = token_.Name;
    const int32_t close = SkipBlanks(end + 2 + static_cast<int32_t>(name.size()));
    if (text_[close] != '>') GiveUp();
    token_.Kind = TKind::kEnd;
    token_.Pos = end;
    token_.End = close + 1;
    token_.Attributes.clear();
    SetCurrent(TKind::kEnd, end, close + 1);
    Pop();
    pos_ = close + 1;
  }

  // The parser drops a line break right after a pre, listing or textarea
  // start tag, also one written as a character reference, whose span the
  // library moves the text past: such a page is left to it.
  void SkipLineFeed() {
    if (pos_ < size_ && text_[pos_] == '\r')
      pos_ += pos_ + 1 < size_ && text_[pos_ + 1] == '\n' ? 2 : 1;
    else if (pos_ < size_ && text_[pos_] == '\n')
      ++pos_;
    else if (pos_ < size_ && text_[pos_] == '&')
      GiveUp();
  }

  bool InBody() {
    switch (token_.Kind) {
      case TKind::kComment: InsertComment(CurrentNode()); return false;
      case TKind::kEof: return false;
      case TKind::kStart: return InBodyStart();
      case TKind::kEnd: return InBodyEnd();
      case TKind::kText: return false;
    }
    return false;
  }

  bool InBodyStart() {
    if (HeadContent()) return false;
    switch (token_.Info.Tag) {
      case TTag::kClosesP:
      case TTag::kP:
        CloseP();
        Insert();
        return false;
      case TTag::kHeading:
        CloseP();
        if (!stack_.empty() && Top().Info().Tag == TTag::kHeading) GiveUp();
        Insert();
        return false;
      case TTag::kPre:
        CloseP();
        Insert();
        SkipLineFeed();
        return false;
      case TTag::kForm:
        if (form_ != nullptr) GiveUp();
        CloseP();
        form_ = Insert();
        return false;
      case TTag::kLi:
      case TTag::kDdDt: CloseListItem(); return false;
      case TTag::kButton:
        if (InScope(token_.Entry, TScope::kDefault)) GiveUp();
        Reconstruct();
        Insert();
        return false;
      case TTag::kA:
        for (auto entry = formatting_.rbegin(); entry != formatting_.rend() && entry->Node != nullptr; ++entry)
          if (entry->Entry == token_.Entry) GiveUp();
        Reconstruct();
        AddFormatting(Insert());
        return false;
      case TTag::kFormatting:
        Reconstruct();
        AddFormatting(Insert());
        return false;
      case TTag::kTable:
        CloseP();
        Insert();
        mode_ = TMode::kInTable;
        return false;
      case TTag::kVoidInline:
      case TTag::kInput:
        Reconstruct();
        Insert();
        Pop();
        return false;
      case TTag::kVoidBlock:
        Insert();
        Pop();
        return false;
      case TTag::kHr:
        CloseP();
        Insert();
        Pop();
        return false;
      case TTag::kTextarea: RawText(true); return false;
      case TTag::kIframe: RawText(false); return false;
      case TTag::kSelect:
        if (mode_ != TMode::kInBody) GiveUp();  // a select in a table
        Reconstruct();
        Insert();
        mode_ = TMode::kInSelect;
        return false;
      case TTag::kOption:
      case TTag::kOptgroup:
        if (TopIs(TTag::kOption)) Pop();
        Reconstruct();
        Insert();
        return false;
      case TTag::kNoscript:
      case TTag::kOther:
        Reconstruct();
        Insert();
        return false;
      default: GiveUp();
    }
  }

  // A li, dd or dt start tag closes the open one of its kind unless a
  // special element other than address, div and p stands between.
  void CloseListItem() {
    const bool li = token_.Info.Tag == TTag::kLi;
    static const TTagEntry* const address = Known("address");
    static const TTagEntry* const div = Known("div");
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      const TTag tag = open->Info().Tag;
      if (li ? tag == TTag::kLi : tag == TTag::kDdDt) {
        CloseImplicitly(open->Entry);
        break;
      }
      if (open->Info().Special && open->Entry != address && open->Entry != div && tag != TTag::kP)
        break;
    }
    CloseP();
    Insert();
  }

  bool InBodyEnd() {
    const TTagEntry* name = token_.Entry;
    switch (token_.Info.Tag) {
      case TTag::kBody:
      case TTag::kHtml:
        if (stack_.size() < 2 || stack_[1].Info().Tag != TTag::kBody) GiveUp();
        if (!InScope(stack_[1].Entry, TScope::kDefault)) GiveUp();
        mode_ = TMode::kAfterBody;
        if (token_.Info.Tag == TTag::kHtml) return true;
        RecordEnd(*stack_[1].Node);
        return false;
      case TTag::kClosesP:
      case TTag::kPre:
      case TTag::kButton:
        if (InScope(name, TScope::kDefault)) CloseImplicitly(name);
        return false;
      case TTag::kForm: EndForm(); return false;
      case TTag::kP:
        if (!InScope(name, TScope::kButton)) GiveUp();
        CloseImplicitly(name);
        return false;
      case TTag::kLi:
        if (InScope(name, TScope::kListItem)) CloseImplicitly(name);
        return false;
      case TTag::kDdDt:
        if (InScope(name, TScope::kDefault)) CloseImplicitly(name);
        return false;
      case TTag::kHeading:
        if (!HeadingInScope()) return false;
        GenerateImpliedEndTags();
        while (!stack_.empty()) {
          const bool heading = Top().Info().Tag == TTag::kHeading;
          Pop();
          if (heading) break;
        }
        return false;
      case TTag::kA:
      case TTag::kFormatting: EndFormatting(); return false;
      default:
        if (token_.Name == "br") GiveUp();
        EndOther();
        return false;
    }
  }

  void EndForm() {
    THElement* node = form_;
    form_ = nullptr;
    if (node == nullptr) return;
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      if (open->Node == node) break;
      const TTag tag = open->Info().Tag;
      if (tag == TTag::kHtml || tag == TTag::kTable || tag == TTag::kCaption || tag == TTag::kCell)
        return;
      if (open + 1 == stack_.rend()) return;
    }
    GenerateImpliedEndTags();
    // The library takes the form off the stack without closing it.
    const auto open = std::find_if(stack_.begin(), stack_.end(),
                                   [node](const TOpen& o) { return o.Node == node; });
    if (open != stack_.end()) stack_.erase(open);
  }

  void EndOther() {
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      if (open->Entry == token_.Entry) {
        const THElement* node = open->Node;
        GenerateImpliedEndTags(token_.Entry);
        PopUntil(node);
        return;
      }
      if (open->Info().Special) return;
    }
  }

  bool InTable() {
    switch (token_.Kind) {
      case TKind::kComment: InsertComment(CurrentNode()); return false;
      case TKind::kStart: return InTableStart();
      case TKind::kEnd: return InTableEnd();
      default: return false;
    }
  }

  bool InTableStart() {
    switch (token_.Info.Tag) {
      case TTag::kCaption:
        ClearToTableContext();
        formatting_.push_back({nullptr, nullptr});
        Insert();
        mode_ = TMode::kInCaption;
        return false;
      case TTag::kTableSection:
        ClearToTableContext();
        Insert();
        mode_ = TMode::kInTableBody;
        return false;
      case TTag::kTr:
      case TTag::kCell:
        ClearToTableContext();
        InsertImplied("tbody");
        mode_ = TMode::kInTableBody;
        return true;
      case TTag::kColgroup:
        ClearToTableContext();
        Insert();
        mode_ = TMode::kInColumnGroup;
        return false;
      case TTag::kCol:
        ClearToTableContext();
        InsertImplied("colgroup");
        mode_ = TMode::kInColumnGroup;
        return true;
      case TTag::kStyle: RawText(false); return false;
      case TTag::kScript: ScriptText(); return false;
      default: GiveUp();  // foster parenting, or a table in a table
    }
  }

  bool InTableEnd() {
    if (token_.Info.Tag == TTag::kTable) {
      if (InScope(token_.Entry, TScope::kTable)) {
        PopUntil(token_.Entry);
        ResetMode();
      }
      return false;
    }
    if (IsEndNamed({"body", "caption", "col", "colgroup", "html", "tbody", "td", "tfoot", "th",
                    "thead", "tr"}))
      return false;
    GiveUp();
  }

  // Pops up to the nearest html element or `tag`.
  void ClearTo(TTag tag) {
    while (!TopIs(TTag::kHtml) && !TopIs(tag)) {
      if (stack_.empty()) GiveUp();
      Pop();
    }
  }
  void ClearToTableContext() { ClearTo(TTag::kTable); }
  void ClearToTableBodyContext() { ClearTo(TTag::kTableSection); }
  void ClearToRowContext() { ClearTo(TTag::kTr); }

  bool StartIsTablePart() const {
    if (token_.Kind != TKind::kStart) return false;
    const TTag tag = token_.Info.Tag;
    return tag == TTag::kCaption || tag == TTag::kTableSection || tag == TTag::kTr ||
           tag == TTag::kCell || tag == TTag::kCol || tag == TTag::kColgroup;
  }

  bool InCaption() {
    if (IsEnd(TTag::kCaption)) {
      if (!InScope(Known("caption"), TScope::kTable)) return false;
      GenerateImpliedEndTags();
      PopUntil(Known("caption"));
      ClearFormattingToMarker();
      mode_ = TMode::kInTable;
      return false;
    }
    if (StartIsTablePart() || IsEnd(TTag::kTable)) {
      if (!InScope(Known("caption"), TScope::kTable)) return false;
      PopUntil(Known("caption"));
      ClearFormattingToMarker();
      mode_ = TMode::kInTable;
      return true;
    }
    if (IsEndNamed({"body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"}))
      return false;
    return InBody();
  }

  // Blanks, comments and col elements; anything else ends the group.
  bool InColumnGroup() {
    switch (token_.Kind) {
      case TKind::kComment: InsertComment(CurrentNode()); return false;
      case TKind::kEof:
      case TKind::kText: return false;
      case TKind::kStart:
        if (token_.Info.Tag == TTag::kHtml) GiveUp();
        if (token_.Info.Tag == TTag::kCol) {
          Insert();
          Pop();
          return false;
        }
        break;
      case TKind::kEnd:
        if (token_.Info.Tag == TTag::kCol) return false;
        if (token_.Info.Tag == TTag::kColgroup) {
          if (TopIs(TTag::kColgroup)) {
            Pop();
            mode_ = TMode::kInTable;
          }
          return false;
        }
        break;
    }
    if (!TopIs(TTag::kColgroup)) GiveUp();
    Pop();
    mode_ = TMode::kInTable;
    return true;
  }

  bool AnyTableSectionInScope() const {
    return InScope(Known("tbody"), TScope::kTable) || InScope(Known("thead"), TScope::kTable) ||
           InScope(Known("tfoot"), TScope::kTable);
  }

  bool InTableBody() {
    if (IsStart(TTag::kTr)) {
      ClearToTableBodyContext();
      Insert();
      mode_ = TMode::kInRow;
      return false;
    }
    if (IsStart(TTag::kCell)) GiveUp();
    if (IsEnd(TTag::kTableSection)) {
      if (!InScope(token_.Entry, TScope::kTable)) return false;
      ClearToTableBodyContext();
      Pop();
      mode_ = TMode::kInTable;
      return false;
    }
    if ((StartIsTablePart() && !IsStart(TTag::kTr)) || IsEnd(TTag::kTable)) {
      if (!AnyTableSectionInScope()) return false;
      ClearToTableBodyContext();
      Pop();
      mode_ = TMode::kInTable;
      return true;
    }
    if (IsEndNamed({"body", "caption", "col", "tr", "colgroup", "html", "td", "th"})) return false;
    return InTable();
  }

  bool InRow() {
    if (IsStart(TTag::kCell)) {
      ClearToRowContext();
      Insert();
      mode_ = TMode::kInCell;
      formatting_.push_back({nullptr, nullptr});
      return false;
    }
    if (IsEnd(TTag::kTr)) {
      if (!InScope(Known("tr"), TScope::kTable)) return false;
      ClearToRowContext();
      Pop();
      mode_ = TMode::kInTableBody;
      return false;
    }
    if ((StartIsTablePart() && !IsStart(TTag::kCell)) || IsEnd(TTag::kTable)) {
      if (!InScope(Known("tr"), TScope::kTable)) return false;
      ClearToRowContext();
      Pop();
      mode_ = TMode::kInTableBody;
      return true;
    }
    if (IsEnd(TTag::kTableSection)) {
      if (!InScope(token_.Entry, TScope::kTable) || !InScope(Known("tr"), TScope::kTable)) return false;
      ClearToRowContext();
      Pop();
      mode_ = TMode::kInTableBody;
      return true;
    }
    if (IsEndNamed({"body", "caption", "col", "colgroup", "html", "td", "th"})) return false;
    return InTable();
  }

  void CloseCell(const TTagEntry* cell) {
    GenerateImpliedEndTags();
    PopUntil(cell);
    ClearFormattingToMarker();
    mode_ = TMode::kInRow;
  }

  bool InCell() {
    if (IsEnd(TTag::kCell)) {
      if (!InScope(token_.Entry, TScope::kTable)) return false;
      CloseCell(token_.Entry);
      return false;
    }
    if (StartIsTablePart()) {
      const bool td = InScope(Known("td"), TScope::kTable);
      if (!td && !InScope(Known("th"), TScope::kTable)) return false;
      CloseCell(Known(td ? "td" : "th"));
      return true;
    }
    if (IsEndNamed({"body", "caption", "col", "colgroup", "html"})) return false;
    if (IsEndNamed({"table", "tbody", "tfoot", "thead", "tr"})) {
      if (!InScope(token_.Entry, TScope::kTable)) return false;
      CloseCell(Known(InScope(Known("td"), TScope::kTable) ? "td" : "th"));
      return true;
    }
    return InBody();
  }

  bool InSelect() {
    switch (token_.Kind) {
      case TKind::kComment: InsertComment(CurrentNode()); return false;
      case TKind::kStart: InSelectStart(); return false;
      case TKind::kEnd: InSelectEnd(); return false;
      default: return false;
    }
  }

  void InSelectStart() {
    if (IsStart(TTag::kScript)) return ScriptText();
    if (!IsStart(TTag::kOption) && !IsStart(TTag::kOptgroup)) GiveUp();
    if (TopIs(TTag::kOption)) Pop();
    if (IsStart(TTag::kOptgroup) && TopIs(TTag::kOptgroup)) Pop();
    Insert();
  }

  void InSelectEnd() {
    if (IsEnd(TTag::kOptgroup)) {
      if (TopIs(TTag::kOption) && stack_.size() >= 2 &&
          stack_[stack_.size() - 2].Info().Tag == TTag::kOptgroup)
        Pop();
      if (TopIs(TTag::kOptgroup)) Pop();
    } else if (IsEnd(TTag::kOption)) {
      if (TopIs(TTag::kOption)) Pop();
    } else if (IsEnd(TTag::kSelect)) {
      if (!SelectInScope()) return;
      PopUntil(Known("select"));
      ResetMode();
    } else {
      GiveUp();
    }
  }

  bool SelectInScope() const {
    for (auto open = stack_.rbegin(); open != stack_.rend(); ++open) {
      if (open->Info().Tag == TTag::kSelect) return true;
      if (open->Info().Tag != TTag::kOption && open->Info().Tag != TTag::kOptgroup) return false;
    }
    return false;
  }

  void ResetMode() {
    for (size_t i = stack_.size(); i-- > 0;) {
      switch (stack_[i].Info().Tag) {
        case TTag::kSelect: mode_ = TMode::kInSelect; return;
        case TTag::kCell:
          if (i == 0) break;
          mode_ = TMode::kInCell;
          return;
        case TTag::kTr: mode_ = TMode::kInRow; return;
        case TTag::kTableSection: mode_ = TMode::kInTableBody; return;
        case TTag::kCaption: mode_ = TMode::kInCaption; return;
        case TTag::kColgroup: mode_ = TMode::kInColumnGroup; return;
        case TTag::kTable: mode_ = TMode::kInTable; return;
        case TTag::kBody: mode_ = TMode::kInBody; return;
        case TTag::kHead:
        case TTag::kHtml: GiveUp();
        default: break;
      }
    }
    GiveUp();
  }

  bool AfterBody() {
    switch (token_.Kind) {
      case TKind::kComment: InsertComment(*htmlElement_); return false;
      case TKind::kEof: return false;
      case TKind::kEnd:
        if (token_.Info.Tag != TTag::kHtml) GiveUp();
        mode_ = TMode::kAfterAfterBody;
        RecordEnd(*htmlElement_);
        return false;
      default: GiveUp();
    }
  }

  bool AfterAfterBody() {
    if (token_.Kind == TKind::kComment) {
      InsertComment(root_);
      return false;
    }
    if (token_.Kind != TKind::kEof) GiveUp();
    return false;
  }

  std::string_view text_;
  int32_t size_;
  TSourceSpan docType_;
  THElement& root_;
  const std::function<void()>& yield_;
  int32_t pos_ = 0;
  TToken token_;
  char nameBuffer_[32];
  TKind currentKind_ = TKind::kEof;  // the token the library would have at hand
  int32_t currentPos_ = 0;
  int32_t currentEnd_ = 0;
  TMode mode_ = TMode::kInitial;
  std::vector<TOpen> stack_;
  std::vector<TOpen> formatting_;
  THElement* htmlElement_ = nullptr;
  THElement* form_ = nullptr;
  bool closedBody_ = false;
  bool closedHtml_ = false;
  int32_t textStart_ = -1;  // the pending characters, -1 for none
  bool textBlank_ = true;
  bool hasContent_ = false;
  uint32_t sinceYield_ = 0;
};

// The nodes in tree order, each told to the faults as the library's path
// tells them, with the element marks of the builder given their meaning.
void FinishTree(THElement& root, std::string_view text, TSourceSpan docType, THErrors& errors,
                std::vector<THElement*, TBlockAllocator<THElement*>>& nodes) {
  TH5TreeFaults faults(text, errors, false);  // a repeated name leaves the subset
  faults.Cover(docType.Pos, docType.Len);
  std::vector<THElement*> pending;
  for (size_t i = root.Children.size(); i > 0; --i) pending.push_back(root.Children[i - 1]);
  while (!pending.empty()) {
    THElement& node = *pending.back();
    pending.pop_back();
    nodes.push_back(&node);
    if (node.Kind == nkDocType) continue;
    if (node.Kind != nkElement) {
      faults.OnLeaf(node);
      continue;
    }
    const bool implicitEnd = node.EndTagOmitted;
    const bool copy = node.ClosedAtStartTag;
    node.ClosedAtStartTag = false;
    FinishHtml5ElementSpan(node);
    node.EndTagOmitted = node.EndTagLen == 0;
    for (const THAttribute* attribute : node.Attributes)
      if (attribute->ValuePos >= attribute->NamePos + attribute->NameLen)
        faults.OnAttributeValue(attribute->ValuePos, attribute->ValueLen, node);
    faults.OnElement(node, text.substr(static_cast<size_t>(node.StartTagPos), static_cast<size_t>(node.StartTagLen)),
                     true, copy, implicitEnd);
    for (size_t i = node.Children.size(); i > 0; --i) pending.push_back(node.Children[i - 1]);
  }
  faults.Finish();
}

}  // namespace

std::optional<bool> BuildHtml5TreeFast(std::string_view text, TSourceSpan docType,
                                       THElement& root, THErrors& errors,
                                       std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                                       const std::function<void()>& yield) {
  // The library reads a NUL as a token of its own.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return std::nullopt;
  const size_t children = root.Children.size();
  auto docTypeNode = root.NewNode(nkDocType);
  docTypeNode->Depth = 1;
  docTypeNode->TextPos = docType.Pos;
  docTypeNode->TextLen = docType.Len;
  THElement::SetParent(std::move(docTypeNode), &root);
  TFastBuilder builder(text, docType, root, yield);
  try {
    builder.Build();
  } catch (const TOutsideSubset&) {
    while (root.Children.size() > children) root.Children.pop_back();
    return std::nullopt;
  }
  FinishTree(root, text, docType, errors, nodes);
  return builder.HasContent();
}

}  // namespace tarvel
