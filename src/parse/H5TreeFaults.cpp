#include "parse/H5TreeFaults.h"

#include <algorithm>
#include <unordered_set>

#include "defs/TextResources.h"
#include "parse/H5TreeBuilder.h"
#include "parse/ParseMessages.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiAlphanumeric(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// Reads a start tag by the tokenizer's rules for the inside of a tag: puts
// its attribute names as written (the tree keeps only the first of a
// repeated one) into `names`, as spans of `tag`, and returns whether it ends
// with the self-closing "/>".
bool ReadStartTag(std::string_view tag, std::vector<std::string_view>& names) {
  names.clear();
  bool selfClosing = false;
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
      selfClosing = i < tag.size() && tag[i] == '>';
      continue;
    }
    selfClosing = false;
    const size_t nameStart = i++;  // a first "=" belongs to the name
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '=')
      ++i;
    names.push_back(tag.substr(nameStart, i - nameStart));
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
  return selfClosing;
}

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// Elements whose start tag the parser may add by itself.
bool IsImpliedStart(std::string_view name) {
  return name == "html" || name == "head" || name == "body" || name == "tbody" ||
         name == "colgroup";
}

// Raw text holds no character references; escapable raw text does.
bool HoldsReferences(std::string_view parent) {
  return !IsHtml5RawTextElement(parent) || parent == "title" || parent == "textarea";
}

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

}  // namespace

bool IsHtml5RawTextElement(std::string_view name) {
  switch (name.size()) {
    case 3: return name == "xmp";
    case 5: return name == "style" || name == "title";
    case 6: return name == "script" || name == "iframe";
    case 7: return name == "noembed";
    case 8: return name == "textarea" || name == "noframes" || name == "noscript";
    default: return false;
  }
}

bool IsHtml5OptionalEndElement(std::string_view name) {
  static const std::unordered_set<std::string_view> names = {
      "html", "head",     "body",    "p",     "li",    "dt", "dd", "rt", "rp", "optgroup",
      "option", "colgroup", "caption", "thead", "tbody", "tfoot", "tr", "td", "th"};
  return names.contains(name);
}

bool IsHtml5NamedReference(std::string_view name) { return NamedReferences().contains(name); }

void FinishHtml5ElementSpan(THElement& element) {
  if (element.EndTagPos < element.StartTagPos + element.StartTagLen)
    element.EndTagPos = element.StartTagPos + element.StartTagLen;
  element.TextPos = element.StartTagPos;
  element.TextLen = element.EndTagPos + element.EndTagLen - element.StartTagPos;
}

void TH5TreeFaults::OnLeaf(const THElement& leaf) {
  const std::string& parent = leaf.Parent->Name;
  if (leaf.Kind == nkText && HoldsReferences(parent))
    ReportReferences(leaf.TextPos, leaf.TextLen, false, &leaf);
  // Text in data runs on across the end tags the parser ignores; only raw
  // text, comments and CDATA hold "</" as characters.
  if (leaf.Kind != nkText || IsHtml5RawTextElement(parent)) Cover(leaf.TextPos, leaf.TextLen);
}

void TH5TreeFaults::OnElement(THElement& element, std::string_view tag, bool html, bool copy,
                              bool implicitEnd) {
  Cover(element.StartTagPos, element.StartTagLen);
  Cover(element.EndTagPos, element.EndTagLen);
  if (copy) return;
  if (tag.size() > 1 && tag[1] == '/') {
    Report(errors_, ParseMsg::StartTagMissing, element.StartTagPos, element.StartTagLen, &element,
           {element.Name});
    return;
  }
  if (tag.empty()) {
    if (html && !IsImpliedStart(element.Name) && element.EndTagLen > 0)
      Report(errors_, ParseMsg::StartTagMissing, element.EndTagPos, element.EndTagLen, &element,
             {element.Name});
    return;
  }
  if (namesMayRepeat_) ReportRepeatedNames(tag, element);
  const bool selfClosing = tag.size() > 2 && tag[tag.size() - 2] == '/' && ReadStartTag(tag, names_);
  if (selfClosing && html && !element.IsEmpty)
    Report(errors_, ParseMsg::SelfClosingNonVoid, element.StartTagPos, element.StartTagLen,
           &element, {element.Name});
  if (!implicitEnd && element.EndTagLen == 0 && !element.IsEmpty) unrecordedEnds_.push_back(&element);
  const bool endless = implicitEnd && !element.IsEmpty && !selfClosing;
  if (endless && html && !IsHtml5OptionalEndElement(element.Name))
    Report(errors_, ParseMsg::EndTagMissing, element.StartTagPos, element.StartTagLen, &element,
           {element.Name});
}

void TH5TreeFaults::Cover(int32_t pos, int32_t len) {
  const auto from = static_cast<size_t>(pos);
  const size_t end = std::min(from + static_cast<size_t>(std::max(len, 0)), text_.size());
  for (size_t at = from; at < end;) {
    const size_t word = at / 64;
    const size_t bits = std::min<size_t>(64 - at % 64, end - at);
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1) << (at % 64);
    covered_[word] |= mask;
    at += bits;
  }
}

// A repeated name is told once for each repetition. A tag without a blank
// or "/" holds no attribute.
void TH5TreeFaults::ReportRepeatedNames(std::string_view tag, const THElement& element) {
  if (std::none_of(tag.begin() + 1, tag.end(), [](char c) { return IsBlank(c) || c == '/'; })) return;
  ReadStartTag(tag, names_);
  if (names_.size() < 2) return;
  // A few names are compared with those before them, many through a set.
  constexpr size_t kCompared = 8;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < names_.size(); ++i) {
    const std::string_view name = names_[i];
    bool repeated = false;
    if (names_.size() <= kCompared)
      repeated = std::any_of(names_.begin(), names_.begin() + static_cast<std::ptrdiff_t>(i),
                             [name](std::string_view before) { return SameFolded(before, name); });
    else
      repeated = !seen.insert(Folded(name)).second;
    if (!repeated) continue;
    const auto pos = element.StartTagPos + static_cast<int32_t>(name.data() - tag.data());
    Report(errors_, ParseMsg::DuplicateAttribute, pos, static_cast<int32_t>(name.size()), &element,
           {Folded(name)});
  }
}

// Named references the standard does not know, and known ones written
// without their semicolon, in the `len` bytes from `pos`. In an attribute
// value a name followed by "=" or a letter or digit is no reference.
void TH5TreeFaults::ReportReferences(int32_t pos, int32_t len, bool inAttribute,
                                     const THElement* element) {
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

// Tags that no element took: the parser drops a lone end tag, and a start
// tag where it may not stand, without a trace in the tree. Every "<" and a
// letter, or "</" and a letter, outside the spans of the tree's tags, raw
// texts and comments is one.
void TH5TreeFaults::Finish() {
  for (size_t at = text_.find('<'); at != std::string_view::npos; at = text_.find('<', at + 1)) {
    const auto pos = static_cast<int32_t>(at);
    if (IsCovered(at)) continue;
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
bool TH5TreeFaults::TakeUnrecordedEnd(std::string_view name, int32_t pos, int32_t len) {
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

}  // namespace tarvel
