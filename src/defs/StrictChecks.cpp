#include "defs/StrictChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "defs/CheckerMessages.h"
#include "defs/IniFile.h"
#include "parse/HElement.h"
#include "parse/TextUtils.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

bool IsAsciiLetterByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigitByte(char c) {
  return IsDigitByte(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
// The name characters of HTML's SGML declaration; an XHTML entity name is
// one of those sets' names too, so the same bytes end it.
bool IsNameByte(char c) { return IsAsciiLetterByte(c) || IsDigitByte(c) || c == '.' || c == '-'; }

// The code point of the sequence at `at`, which Utf8SequenceLength found
// well formed.
uint32_t CodePointAt(std::string_view text, size_t at, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
    default: return byte(0);
  }
}

// HTML's document character set leaves out the C0 controls but tab, LF and
// CR, DEL and the C1 controls; XML's takes the C1 controls. Neither has
// surrogates or the noncharacters U+FFFE and U+FFFF.
bool IsDisallowed(uint32_t c, bool xhtml) {
  if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
  if (c >= 0x7F && c <= 0x9F) return !xhtml;
  return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
}

// Whether none of the eight bytes is a control byte, DEL or above: the
// bytes of a word are tested at once, as a scan of the whole page would
// otherwise cost about as much as its parse.
bool IsPrintableAscii(std::string_view eight) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t word = 0;
  std::memcpy(&word, eight.data(), sizeof word);
  const uint64_t belowSpace = (word - kOnes * 0x20) & ~word & kHigh;
  const uint64_t notDel = word ^ (kOnes * 0x7F);
  const uint64_t del = (notDel - kOnes) & ~notDel & kHigh;
  return ((word & kHigh) | belowSpace | del) == 0;
}

// A control byte, DEL, or the lead byte of U+0080-U+07FF (C1),
// U+D000-U+DFFF (surrogates) or U+F000-U+FFFF; no continuation byte is one.
bool MayStartDisallowed(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xED || byte == 0xEF;
}

std::string CodePointText(uint32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", c);
  return buffer;
}

// The set read from `names`, kept per thread for the next page: a run
// meets one or two sets, and hashing one costs more than a page's check.
const TNameSet& EntitySet(const std::string& names) {
  thread_local std::unordered_map<std::string, std::unique_ptr<TNameSet>> sets;
  std::unique_ptr<TNameSet>& set = sets[names];
  if (!set) set = std::make_unique<TNameSet>(names);
  return *set;
}

class TStrictChecker {
 public:
  TStrictChecker(const THParser& parse, THErrors& errors, const TDataNode& checker)
      : errors_(errors),
        xhtml_(parse.XhtmlMode()),
        entities_(EntitySet(checker.ReadValue(xhtml_ ? "entity\\XHTML" : "entity\\HTML"))) {}

  // Eight bytes at a time while they are printable ASCII; the others one
  // by one, decoding only those that can start a disallowed character.
  void CheckCharacters(std::string_view text, const THElement* root) {
    size_t at = 0;
    while (at < text.size()) {
      if (at + 8 <= text.size() && IsPrintableAscii(text.substr(at, 8))) {
        at += 8;
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[at]);
      if (!MayStartDisallowed(byte)) {
        ++at;
        continue;
      }
      const size_t length = Utf8SequenceLength(text, at);
      const uint32_t c = CodePointAt(text, at, length);
      if (IsDisallowed(c, xhtml_))
        Report(errors_, CheckerMsg::DisallowedCharacter, {CodePointText(c)},
               static_cast<int32_t>(at), static_cast<int32_t>(length), root);
      at += length;
    }
  }

  void CheckNode(const THElement& node) {
    switch (node.Kind) {
      case nkText: CheckReferences(node, node.TextPos, node.TextLen); break;
      case nkComment: CheckComment(node); break;
      case nkScript:
        if (xhtml_) CheckXmlRawText(node);
        break;
      case nkElement:
        for (const THAttribute* attribute : node.Attributes) {
          if (attribute->EqualsPos != 0)
            CheckReferences(node, attribute->ValuePos, attribute->ValueLen);
          if (!xhtml_ && attribute->Name == "id") CheckIdCase(node, *attribute);
        }
        break;
      default: break;
    }
  }

 private:
  // SGML reads "&" and a letter as an entity reference, whose ";" may be
  // left out, and "&#" and a digit as a character reference; any other "&"
  // is text. XML wants every "&" to open a reference closed by ";".
  void CheckReferences(const THElement& node, int32_t pos, int32_t len) {
    const std::string_view text = SourceSlice(node.Text(), pos, len);
    for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
      size_t end = at + 1;
      bool known = true;
      if (end < text.size() && text[end] == '#') {
        end = CheckCharacterReference(node, text, at, pos);
        if (end == at) continue;
      } else if (end < text.size() && IsAsciiLetterByte(text[end])) {
        while (end < text.size() && IsNameByte(text[end])) ++end;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        known = entities_.Contains(name);
        if (!known)
          Report(errors_, CheckerMsg::UndefinedEntity, {name}, pos + static_cast<int32_t>(at),
                 static_cast<int32_t>(end - at), &node);
      } else if (!xhtml_) {
        continue;
      }
      if (xhtml_ && known && (end >= text.size() || text[end] != ';'))
        Report(errors_, CheckerMsg::BareAmpersand, {}, pos + static_cast<int32_t>(at), 1, &node);
    }
  }

  // XML reads script and style content as any other: references in it
  // count, but not in its comments and CDATA sections.
  void CheckXmlRawText(const THElement& node) {
    const std::string_view text = SourceSlice(node.Text(), node.TextPos, node.TextLen);
    size_t at = 0;
    while (at < text.size()) {
      size_t open = text.find('<', at);
      std::string_view close;
      for (; open != std::string_view::npos; open = text.find('<', open + 1)) {
        close = text.compare(open, 4, "<!--") == 0          ? "-->"
                : text.compare(open, 9, "<![CDATA[") == 0 ? "]]>"
                                                            : "";
        if (!close.empty()) break;
      }
      const size_t textEnd = std::min(open, text.size());
      CheckReferences(node, node.TextPos + static_cast<int32_t>(at),
                      static_cast<int32_t>(textEnd - at));
      if (open == std::string_view::npos) return;
      const size_t closeAt = text.find(close, open + 4);
      if (closeAt == std::string_view::npos) return;
      at = closeAt + close.size();
    }
  }

  // The end of the reference at `at` ("&#"), or `at` when HTML reads it as
  // text; reports a reference to a character the document cannot hold.
  size_t CheckCharacterReference(const THElement& node, std::string_view text, size_t at,
                                 int32_t pos) {
    size_t end = at + 2;
    const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
    if (hex) ++end;
    const size_t digits = end;
    uint32_t code = 0;
    while (end < text.size() && (hex ? IsHexDigitByte(text[end]) : IsDigitByte(text[end]))) {
      const char c = text[end++];
      const uint32_t value = IsDigitByte(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      code = code > 0x110000 ? code : code * (hex ? 16 : 10) + value;
    }
    if (end == digits) return xhtml_ ? end : at;
    if (IsDisallowed(code, xhtml_))
      Report(errors_, CheckerMsg::DisallowedCharacter, {CodePointText(code)},
             pos + static_cast<int32_t>(at), static_cast<int32_t>(end - at), &node);
    return end;
  }

  // A comment declaration holds comments, each between "--" and "--", with
  // blanks between them: "<!-- a -- b -->" has text outside any comment.
  void CheckComment(const THElement& node) {
    std::string_view body = SourceSlice(node.Text(), node.TextPos, node.TextLen);
    if (!body.starts_with("<!") || !body.ends_with(">")) return;
    body = body.substr(2, body.size() - 3);
    size_t at = 0;
    while (at < body.size()) {
      if (body.compare(at, 2, "--") == 0) {
        const size_t close = body.find("--", at + 2);
        if (close == std::string_view::npos) return;  // the tokenizer reported it
        at = close + 2;
      } else if (static_cast<unsigned char>(body[at]) <= 0x20) {
        ++at;
      } else {
        Report(errors_, CheckerMsg::CommentDoubleHyphen, {}, node.TextPos, node.TextLen, &node);
        return;
      }
    }
  }

  // HTML's SGML declaration folds names, ids among them, to upper case.
  void CheckIdCase(const THElement& element, const THAttribute& id) {
    if (id.Value.empty()) return;
    const auto [first, isNew] = foldedIds_.insert(id.Value);
    if (!isNew && *first != id.Value)
      Report(errors_, CheckerMsg::IdCaseDuplicate, {id.Value}, id.ValuePos, id.ValueLen,
             &element);
  }

  THErrors& errors_;
  const bool xhtml_;
  const TNameSet& entities_;
  // The first value written of each id as folded; the values stay in the
  // tree while the page is checked.
  struct TFoldedHash {
    size_t operator()(std::string_view value) const {
      size_t hash = 14695981039346656037u;
      for (const char c : value) hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211u;
      return hash;
    }
  };
  struct TFoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
  };
  std::unordered_set<std::string_view, TFoldedHash, TFoldedEqual> foldedIds_;
};

}  // namespace

void CheckStrictSyntax(const THParser& parse, THErrors& errors, const TDataNode& checker,
                       const YieldHook& keepAlive) {
  if (parse.Nodes().empty()) return;
  TStrictChecker strict(parse, errors, checker);
  strict.CheckCharacters(parse.Nodes().front()->Text(), nullptr);
  TThrottledYield yieldNow(keepAlive);
  for (const THElement* node : parse.Nodes()) {
    yieldNow();
    strict.CheckNode(*node);
  }
}

}  // namespace tarvel
