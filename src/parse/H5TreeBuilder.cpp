#include "parse/H5TreeBuilder.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "parse/H5TreeFaults.h"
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
      : text_(text), root_(root), nodes_(nodes), yield_(yield), faults_(text, errors) {}

  bool Build(TSourceSpan docType) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the tree tells what is reported
    GumboOutput* output = gumbo_parse_with_options(&options, text_.data(), text_.size());
    auto docTypeNode = root_.NewNode(nkDocType);
    docTypeNode->Depth = 1;
    docTypeNode->TextPos = docType.Pos;
    docTypeNode->TextLen = docType.Len;
    nodes_.push_back(THElement::SetParent(std::move(docTypeNode), &root_));
    faults_.Cover(docType.Pos, docType.Len);
    AddTree(*output->document);
    gumbo_destroy_output(&options, output);
    faults_.Finish();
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
    faults_.OnLeaf(*added);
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
    FinishHtml5ElementSpan(*element);
    element->IsEmpty = source.tag_namespace == GUMBO_NAMESPACE_HTML && IsHtml5VoidElement(element->Name);
    element->EndTagOmitted = element->EndTagLen == 0;
    THElement* added = THElement::SetParent(std::move(element), &parent);
    AddAttributes(source, *added);
    nodes_.push_back(added);
    if (added->StartTagLen > 0) hasContent_ = true;
    const bool copy = (node.parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                           GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0;
    faults_.OnElement(*added, Piece(source.original_tag), source.tag_namespace == GUMBO_NAMESPACE_HTML,
                      copy, (node.parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) != 0);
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
        faults_.OnAttributeValue(value->Pos, value->Len, element);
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

  std::string_view text_;
  THElement& root_;
  std::vector<THElement*, TBlockAllocator<THElement*>>& nodes_;
  const std::function<void()>& yield_;
  TH5TreeFaults faults_;
  bool hasContent_ = false;
  uint32_t sinceYield_ = 0;
};

// Elements whose start tag closes an open one of their kind, or that only
// stand in a parent they end with: they do not deepen the tree by their own.
bool IsSelfLimiting(std::string_view name) {
  return IsHtml5OptionalEndElement(name) || name == "a" || name == "button" ||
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

bool IsFormattingElement(std::string_view name) {
  static const std::unordered_set<std::string_view> kFormatting = {
      "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
  return kFormatting.contains(name);
}

}  // namespace

bool WithinLimits(std::string_view text, THtml5Limits limits) {
  int32_t depth = 0;
  int32_t formatting = 0;  // start tags ahead of end tags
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
    if (IsFormattingElement(name)) {
      if (!endTag && ++formatting > limits.formatting) return false;
      if (endTag && formatting > 0) --formatting;
    }
    if (endTag) {
      if (depth > 0) --depth;
      if (depth <= foreignFrom) foreignFrom = -1;
    } else if (name == "plaintext") {
      break;
    } else if (IsHtml5RawTextElement(name) && !selfClosing) {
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

bool BuildHtml5TreeWithLibrary(std::string_view text, TSourceSpan docType, THElement& root,
                               THErrors& errors,
                               std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                               const std::function<void()>& yield) {
  return TBuilder(text, root, errors, nodes, yield).Build(docType);
}

}  // namespace tarvel
