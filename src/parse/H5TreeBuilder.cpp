#include "parse/H5TreeBuilder.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "defs/TextResources.h"
#include "parse/ParseMessages.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the standard's DOCTYPE forms from `pos` on; advances past each
// piece it accepts.
class TDocTypeReader {
 public:
  TDocTypeReader(std::string_view text, size_t pos) : text_(text), pos_(pos) {}

  std::optional<size_t> Read() {
    if (!Word("<!doctype") || !Blanks(true) || !Word("html")) return std::nullopt;
    const bool blank = Blanks(false);
    if (blank && Word("system")) {
      Blanks(false);
      if (!Quoted("about:legacy-compat")) return std::nullopt;
      Blanks(false);
    }
    if (pos_ >= text_.size() || text_[pos_] != '>') return std::nullopt;
    return pos_ + 1;
  }

 private:
  bool Word(std::string_view word) {
    if (text_.size() - pos_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (LowerAscii(text_[pos_ + i]) != word[i]) return false;
    pos_ += word.size();
    return true;
  }
  bool Blanks(bool required) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return !required || pos_ > start;
  }
  bool Quoted(std::string_view value) {
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const char quote = text_[pos_++];
    if (text_.substr(pos_, value.size()) != value) return false;
    pos_ += value.size();
    if (pos_ >= text_.size() || text_[pos_] != quote) return false;
    ++pos_;
    return true;
  }

  std::string_view text_;
  size_t pos_;
};

// What a start tag says that the tree no longer shows: its attribute names
// as written (the tree keeps only the first of a repeated one) and whether
// it ends with the self-closing "/>". Read by the tokenizer's rules for the
// inside of a tag.
struct TStartTagForm {
  struct Name {
    std::string Folded;
    int32_t Pos;
    int32_t Len;
  };
  std::vector<Name> Names;
  bool SelfClosing = false;
};

TStartTagForm ReadStartTag(std::string_view tag, int32_t tagPos) {
  TStartTagForm form;
  size_t i = 1;
  while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
  while (i < tag.size() && tag[i] != '>') {
    const char c = tag[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == '/') {
      ++i;
      form.SelfClosing = i < tag.size() && tag[i] == '>';
      continue;
    }
    form.SelfClosing = false;
    const size_t nameStart = i++;  // a first "=" belongs to the name
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '=')
      ++i;
    std::string folded(tag.substr(nameStart, i - nameStart));
    for (char& letter : folded) letter = LowerAscii(letter);
    form.Names.push_back({std::move(folded), tagPos + static_cast<int32_t>(nameStart),
                          static_cast<int32_t>(i - nameStart)});
    size_t j = i;
    while (j < tag.size() && IsBlank(tag[j])) ++j;
    if (j >= tag.size() || tag[j] != '=') continue;
    i = j + 1;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const size_t close = tag.find(tag[i], i + 1);
      i = close == std::string_view::npos ? tag.size() : close + 1;
    } else {
      while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>') ++i;
    }
  }
  return form;
}

// Elements whose end tag the standard lets be left out, and those whose
// start tag the parser may add by itself.
const std::unordered_set<std::string_view>& OptionalEndElements() {
  static const std::unordered_set<std::string_view> names = {
      "html", "head",     "body",    "p",     "li",    "dt", "dd", "rt", "rp", "optgroup",
      "option", "colgroup", "caption", "thead", "tbody", "tfoot", "tr", "td", "th"};
  return names;
}
bool IsImpliedStart(std::string_view name) {
  return name == "html" || name == "head" || name == "body" || name == "tbody" ||
         name == "colgroup";
}

bool IsRawTextElement(std::string_view name) {
  return name == "script" || name == "style" || name == "textarea" || name == "title" ||
         name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes" ||
         name == "noscript";
}

// Raw text holds no character references; escapable raw text does.
bool HoldsReferences(std::string_view parent) {
  return !IsRawTextElement(parent) || parent == "title" || parent == "textarea";
}

constexpr bool IsAsciiAlphanumeric(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// The standard's named character references: "amp;" for a name with its
// semicolon, "amp" for one also taken without.
const std::unordered_set<std::string_view>& NamedReferences() {
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> set;
    const std::string_view text = TextResourceHtml5Entities();
    for (size_t pos = 0; pos < text.size();) {
      const size_t end = std::min(text.find('\n', pos), text.size());
      if (text[pos] != '#') set.insert(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return set;
  }();
  return names;
}

// The longest name of `run` (letters and digits after "&") that a browser
// takes without semicolon; 0 for none. Those names have at most 6 letters.
size_t LegacyReferenceLength(std::string_view run) {
  for (size_t len = std::min<size_t>(run.size(), 6); len >= 2; --len)
    if (NamedReferences().contains(run.substr(0, len))) return len;
  return 0;
}

std::string_view Piece(const GumboStringPiece& piece) {
  return piece.data == nullptr ? std::string_view() : std::string_view(piece.data, piece.length);
}

int32_t Offset(const GumboSourcePosition& position) {
  return static_cast<int32_t>(position.offset);
}

// The name as the page's other checks read it: lower case for HTML, the
// standard's mixed case for SVG.
std::string ElementName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
      GumboStringPiece written = element.original_tag;
      gumbo_tag_from_original_text(&written);
      if (const char* svgName = gumbo_normalize_svg_tagname(&written)) return svgName;
    }
    return gumbo_normalized_tagname(element.tag);
  }
  GumboStringPiece written = element.original_tag;
  gumbo_tag_from_original_text(&written);
  std::string name(Piece(written));
  if (element.tag_namespace == GUMBO_NAMESPACE_HTML)
    for (char& c : name) c = LowerAscii(c);
  return name;
}

class TBuilder {
 public:
  TBuilder(std::string_view text, THElement& root, THErrors& errors,
           std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
           const std::function<void()>& yield)
      : text_(text), root_(root), errors_(errors), nodes_(nodes), yield_(yield) {}

  bool Build(TSourceSpan docType) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the tree tells what is reported
    GumboOutput* output = gumbo_parse_with_options(&options, text_.data(), text_.size());
    auto docTypeNode = root_.NewNode(nkDocType);
    docTypeNode->Depth = 1;
    docTypeNode->TextPos = docType.Pos;
    docTypeNode->TextLen = docType.Len;
    nodes_.push_back(THElement::SetParent(std::move(docTypeNode), &root_));
    Cover(docType.Pos, docType.Len);
    AddTree(*output->document);
    gumbo_destroy_output(&options, output);
    ReportStrayTags();
    return hasContent_;
  }

 private:
  struct Pending {
    const GumboNode* node;
    THElement* parent;
    int32_t depth;
  };

  // Depth first without recursion: a page may nest as deep as it likes.
  void AddTree(const GumboNode& document) {
    std::vector<Pending> pending;
    PushChildren(document.v.document.children, &root_, 1, pending);
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      if (yield_ && ++sinceYield_ % 256 == 0) yield_();
      THElement* added = AddNode(*next.node, *next.parent, next.depth);
      if (added != nullptr && added->Kind == nkElement)
        PushChildren(next.node->v.element.children, added, next.depth + 1, pending);
    }
  }

  static void PushChildren(const GumboVector& children, THElement* parent, int32_t depth,
                           std::vector<Pending>& pending) {
    for (unsigned int i = children.length; i > 0; --i)
      pending.push_back({static_cast<const GumboNode*>(children.data[i - 1]), parent, depth});
  }

  THElement* AddNode(const GumboNode& node, THElement& parent, int32_t depth) {
    switch (node.type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: return AddElement(node, parent, depth);
      case GUMBO_NODE_COMMENT: return AddLeaf(node.v.text, nkComment, parent, depth);
      case GUMBO_NODE_CDATA: return AddLeaf(node.v.text, nkCData, parent, depth);
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE: {
        const bool raw = parent.Name == "script" || parent.Name == "style";
        if (node.type == GUMBO_NODE_TEXT) hasContent_ = true;
        return AddLeaf(node.v.text, raw ? nkScript : nkText, parent, depth);
      }
      default: return nullptr;
    }
  }

  THElement* AddLeaf(const GumboText& text, THNodeKind kind, THElement& parent, int32_t depth) {
    auto leaf = root_.NewNode(kind);
    leaf->Depth = depth;
    leaf->TextPos = Offset(text.start_pos);
    leaf->TextLen = static_cast<int32_t>(text.original_text.length);
    THElement* added = THElement::SetParent(std::move(leaf), &parent);
    nodes_.push_back(added);
    if (kind == nkText && HoldsReferences(parent.Name))
      ReportReferences(added->TextPos, added->TextLen, false, added);
    // Text in data runs on across the end tags the parser ignores; only raw
    // text, comments and CDATA hold "</" as characters.
    if (kind != nkText || IsRawTextElement(parent.Name)) Cover(added->TextPos, added->TextLen);
    return added;
  }

  THElement* AddElement(const GumboNode& node, THElement& parent, int32_t depth) {
    const GumboElement& source = node.v.element;
    auto element = root_.NewNode(nkElement);
    element->Name = ElementName(source);
    element->NameId = source.tag_namespace == GUMBO_NAMESPACE_HTML ? TElementNames::Id(element->Name) : 0;
    element->Depth = depth;
    element->StartTagPos = Offset(source.start_pos);
    element->StartTagLen = static_cast<int32_t>(source.original_tag.length);
    element->EndTagPos = Offset(source.end_pos);
    element->EndTagLen = static_cast<int32_t>(source.original_end_tag.length);
    if (element->EndTagPos < element->StartTagPos + element->StartTagLen)
      element->EndTagPos = element->StartTagPos + element->StartTagLen;
    element->TextPos = element->StartTagPos;
    element->TextLen = element->EndTagPos + element->EndTagLen - element->StartTagPos;
    element->IsEmpty = source.tag_namespace == GUMBO_NAMESPACE_HTML && IsHtml5VoidElement(element->Name);
    element->EndTagOmitted = element->EndTagLen == 0;
    THElement* added = THElement::SetParent(std::move(element), &parent);
    AddAttributes(source, *added);
    nodes_.push_back(added);
    Cover(added->StartTagPos, added->StartTagLen);
    Cover(added->EndTagPos, added->EndTagLen);
    if (added->StartTagLen > 0) hasContent_ = true;
    ReportTagFaults(node, *added);
    return added;
  }

  // Positions come from where the pieces stand in the text: the library
  // leaves some offsets unset on the attributes it copies to another element.
  void AddAttributes(const GumboElement& source, THElement& element) {
    for (unsigned int i = 0; i < source.attributes.length; ++i) {
      const auto& from = *static_cast<const GumboAttribute*>(source.attributes.data[i]);
      auto attribute = root_.NewAttribute();
      attribute->Name = from.name;
      attribute->Value = from.value;
      const std::optional<TSourceSpan> name = SpanOf(from.original_name);
      if (name) {
        attribute->NamePos = name->Pos;
        attribute->NameLen = name->Len;
      } else {
        attribute->NamePos = element.StartTagPos;
      }
      // A minimized attribute's value piece is its name.
      const std::optional<TSourceSpan> value = SpanOf(from.original_value);
      if (value && name && value->Pos >= name->Pos + name->Len) {
        attribute->ValuePos = value->Pos;
        attribute->ValueLen = value->Len;
        attribute->EqualsPos = EqualsBefore(name->Pos + name->Len, value->Pos);
        ReportReferences(value->Pos, value->Len, true, &element);
      } else {
        attribute->ValuePos = attribute->NamePos;
        attribute->ValueLen = attribute->NameLen;
      }
      element.AddAttribute(attribute);
    }
  }

  std::optional<TSourceSpan> SpanOf(const GumboStringPiece& piece) const {
    const auto begin = reinterpret_cast<uintptr_t>(text_.data());
    const auto at = reinterpret_cast<uintptr_t>(piece.data);
    if (piece.data == nullptr || at < begin || at - begin > text_.size() ||
        piece.length > text_.size() - (at - begin))
      return std::nullopt;
    return TSourceSpan{static_cast<int32_t>(at - begin), static_cast<int32_t>(piece.length)};
  }

  int32_t EqualsBefore(int32_t from, int32_t to) const {
    const size_t found = text_.substr(0, static_cast<size_t>(std::max(to, from))).find('=', static_cast<size_t>(from));
    return found == std::string_view::npos ? 0 : static_cast<int32_t>(found);
  }

  // What the standard calls parse errors, as the tree shows them: a start
  // tag repeating an attribute or closing a non-void HTML element with "/>",
  // an end tag the parser had to supply, an element the parser made for a
  // lone end tag.
  void ReportTagFaults(const GumboNode& node, THElement& element) {
    const GumboElement& source = node.v.element;
    const bool html = source.tag_namespace == GUMBO_NAMESPACE_HTML;
    const bool copy = (node.parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                           GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0;
    if (copy) return;
    const std::string_view tag = Piece(source.original_tag);
    if (tag.size() > 1 && tag[1] == '/') {
      Report(errors_, ParseMsg::StartTagMissing, element.StartTagPos, element.StartTagLen,
             &element, {element.Name});
      return;
    }
    if (tag.empty()) {
      if (html && !IsImpliedStart(element.Name) && element.EndTagLen > 0)
        Report(errors_, ParseMsg::StartTagMissing, element.EndTagPos, element.EndTagLen, &element,
               {element.Name});
      return;
    }
    const TStartTagForm form = ReadStartTag(tag, element.StartTagPos);
    ReportRepeatedNames(form, element);
    if (form.SelfClosing && html && !element.IsEmpty)
      Report(errors_, ParseMsg::SelfClosingNonVoid, element.StartTagPos, element.StartTagLen,
             &element, {element.Name});
    const bool implicitEnd = (node.parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) != 0;
    if (!implicitEnd && element.EndTagLen == 0 && !element.IsEmpty) unrecordedEnds_.push_back(&element);
    const bool endless = implicitEnd && !element.IsEmpty && !form.SelfClosing;
    if (endless && html && !OptionalEndElements().contains(element.Name))
      Report(errors_, ParseMsg::EndTagMissing, element.StartTagPos, element.StartTagLen, &element,
             {element.Name});
  }

  void ReportRepeatedNames(const TStartTagForm& form, const THElement& element) {
    if (form.Names.size() < 2) return;
    std::unordered_set<std::string_view> seen;
    for (const TStartTagForm::Name& name : form.Names)
      if (!seen.insert(name.Folded).second)
        Report(errors_, ParseMsg::DuplicateAttribute, name.Pos, name.Len, &element, {name.Folded});
  }

  // Named references the standard does not know, and known ones written
  // without their semicolon, in the `len` bytes from `pos`. In an attribute
  // value a name followed by "=" or a letter or digit is no reference.
  void ReportReferences(int32_t pos, int32_t len, bool inAttribute, const THElement* element) {
    const std::string_view source = text_.substr(static_cast<size_t>(pos), static_cast<size_t>(len));
    for (size_t at = source.find('&'); at != std::string_view::npos; at = source.find('&', at + 1)) {
      size_t end = at + 1;
      while (end < source.size() && IsAsciiAlphanumeric(source[end])) ++end;
      const std::string_view run = source.substr(at + 1, end - at - 1);
      if (run.empty()) continue;
      const auto where = pos + static_cast<int32_t>(at);
      if (end < source.size() && source[end] == ';') {
        if (!NamedReferences().contains(source.substr(at + 1, run.size() + 1)))
          Report(errors_, ParseMsg::UnknownCharacterReference, where,
                 static_cast<int32_t>(run.size() + 2), element, {run});
        continue;
      }
      const size_t legacy = LegacyReferenceLength(run);
      if (legacy == 0) continue;
      const size_t after = at + 1 + legacy;
      if (inAttribute && after < source.size() &&
          (source[after] == '=' || IsAsciiAlphanumeric(source[after])))
        continue;
      Report(errors_, ParseMsg::CharacterReferenceWithoutSemicolon, where,
             static_cast<int32_t>(legacy + 1), element, {run.substr(0, legacy)});
    }
  }

  void Cover(int32_t pos, int32_t len) {
    if (len > 0) spans_.push_back({pos, len});
  }

  // Tags that no element took: the parser drops a lone end tag, and a start
  // tag where it may not stand, without a trace in the tree. Every "<" and a
  // letter, or "</" and a letter, outside the spans of the tree's tags, raw
  // texts and comments is one.
  void ReportStrayTags() {
    std::ranges::sort(spans_, {}, &TSourceSpan::Pos);
    auto span = spans_.begin();
    for (size_t at = text_.find('<'); at != std::string_view::npos; at = text_.find('<', at + 1)) {
      const auto pos = static_cast<int32_t>(at);
      while (span != spans_.end() && span->Pos + span->Len <= pos) ++span;
      if (span != spans_.end() && span->Pos <= pos) continue;
      const bool endTag = at + 1 < text_.size() && text_[at + 1] == '/';
      const size_t nameStart = at + (endTag ? 2 : 1);
      if (nameStart >= text_.size() || !IsAsciiLetter(text_[nameStart])) continue;
      size_t end = nameStart;
      while (end < text_.size() && !IsBlank(text_[end]) && text_[end] != '/' && text_[end] != '>') ++end;
      std::string name(text_.substr(nameStart, end - nameStart));
      for (char& c : name) c = LowerAscii(c);
      const size_t close = text_.find('>', end);
      const size_t tagEnd = close == std::string_view::npos ? text_.size() : close + 1;
      const auto len = static_cast<int32_t>(tagEnd - at);
      if (!endTag)
        Report(errors_, ParseMsg::StartTagIgnored, pos, len, nullptr, {name});
      else if (!TakeUnrecordedEnd(name, pos, len))
        Report(errors_, ParseMsg::StartTagMissing, pos, len, nullptr, {name});
    }
  }

  // The parser closes a form by its end tag without noting where that tag
  // stands: the first end tag of that name after the element is its own.
  bool TakeUnrecordedEnd(std::string_view name, int32_t pos, int32_t len) {
    while (nextUnrecorded_ < unrecordedEnds_.size()) {
      THElement& element = *unrecordedEnds_[nextUnrecorded_];
      if (element.StartTagPos >= pos) return false;
      ++nextUnrecorded_;
      if (element.Name != name) continue;
      element.EndTagPos = pos;
      element.EndTagLen = len;
      element.EndTagOmitted = false;
      element.TextLen = pos + len - element.TextPos;
      return true;
    }
    return false;
  }

  std::string_view text_;
  THElement& root_;
  THErrors& errors_;
  std::vector<THElement*, TBlockAllocator<THElement*>>& nodes_;
  const std::function<void()>& yield_;
  std::vector<TSourceSpan> spans_;
  std::vector<THElement*> unrecordedEnds_;  // in document order
  size_t nextUnrecorded_ = 0;
  bool hasContent_ = false;
  uint32_t sinceYield_ = 0;
};

// Elements whose start tag closes an open one of their kind, or that only
// stand in a parent they end with: they do not deepen the tree by their own.
bool IsSelfLimiting(std::string_view name) {
  return OptionalEndElements().contains(name) || name == "a" || name == "button" ||
         name == "form" || name == "nobr";
}

// The end of the tag that starts at `pos` ("<" and a name), past its ">",
// with quoted attribute values skipped; `selfClosing` tells whether it ends
// "/>", `words` how many runs of non-blanks it holds (at least one per
// attribute, the name included).
size_t TagEnd(std::string_view text, size_t pos, bool& selfClosing, int32_t& words) {
  bool afterEquals = false;
  words = 0;
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '>') {
      selfClosing = text[i - 1] == '/';
      return i + 1;
    }
    if (!IsBlank(c) && IsBlank(text[i - 1])) ++words;
    if (afterEquals && (c == '"' || c == '\'')) {
      const size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos) return text.size();
      i = close;
      afterEquals = false;
    } else if (c == '=') {
      afterEquals = true;
    } else if (!IsBlank(c)) {
      afterEquals = false;
    }
  }
  selfClosing = false;
  return text.size();
}

}  // namespace

bool WithinLimits(std::string_view text, THtml5Limits limits) {
  int32_t depth = 0;
  int32_t foreignFrom = -1;  // the depth of the open svg or math, -1 outside
  size_t pos = text.find('<');
  while (pos != std::string_view::npos && pos + 1 < text.size()) {
    if (text.substr(pos, 4) == "<!--") {
      const size_t end = text.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = text.find('<', end + 3);
      continue;
    }
    const bool endTag = text[pos + 1] == '/';
    const size_t nameStart = pos + (endTag ? 2 : 1);
    if (nameStart >= text.size() || !IsAsciiLetter(text[nameStart])) {
      pos = text.find('<', pos + 1);
      continue;
    }
    size_t nameEnd = nameStart;
    while (nameEnd < text.size() && !IsBlank(text[nameEnd]) && text[nameEnd] != '/' &&
           text[nameEnd] != '>')
      ++nameEnd;
    std::string name(text.substr(nameStart, nameEnd - nameStart));
    for (char& c : name) c = LowerAscii(c);
    bool selfClosing = false;
    int32_t words = 0;
    size_t next = TagEnd(text, pos, selfClosing, words);
    if (words > limits.attributes) return false;
    if (endTag) {
      if (depth > 0) --depth;
      if (depth <= foreignFrom) foreignFrom = -1;
    } else if (name == "plaintext") {
      break;
    } else if (IsRawTextElement(name) && !selfClosing) {
      const std::string close = "</" + name;
      size_t end = next;
      while ((end = text.find("</", end)) != std::string_view::npos) {
        std::string found(text.substr(end, close.size()));
        for (char& c : found) c = LowerAscii(c);
        if (found == close) break;
        end += 2;
      }
      next = end == std::string_view::npos ? text.size() : end;
    } else if (!IsHtml5VoidElement(name) && !IsSelfLimiting(name) &&
               !(selfClosing && foreignFrom >= 0)) {
      if (++depth > limits.depth) return false;
      if (foreignFrom < 0 && (name == "svg" || name == "math") && !selfClosing) foreignFrom = depth - 1;
    }
    pos = text.find('<', next);
  }
  return true;
}

std::optional<TSourceSpan> FindHtml5DocType(std::string_view text) {
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (text.substr(pos, 4) != "<!--") break;
    const size_t end = text.find("-->", pos + 4);
    if (end == std::string_view::npos) return std::nullopt;
    pos = end + 3;
  }
  const std::optional<size_t> end = TDocTypeReader(text, pos).Read();
  if (!end) return std::nullopt;
  return TSourceSpan{static_cast<int32_t>(pos), static_cast<int32_t>(*end - pos)};
}

bool IsHtml5VoidElement(std::string_view name) {
  static const std::unordered_set<std::string_view> kVoid = {
      "area", "base",  "br",   "col",   "embed",  "hr",    "img",   "input",
      "link", "meta",  "source", "track", "wbr",  "param", "keygen", "basefont",
      "bgsound", "frame", "image"};
  return kVoid.contains(name);
}

bool BuildHtml5Tree(std::string_view text, TSourceSpan docType, THElement& root, THErrors& errors,
                    std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                    const std::function<void()>& yield) {
  return TBuilder(text, root, errors, nodes, yield).Build(docType);
}

}  // namespace tarvel
