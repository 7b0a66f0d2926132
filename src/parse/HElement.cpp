#include "parse/HElement.h"

namespace tarvel {

bool NameSetContains(std::string_view set, std::string_view name) {
  const size_t n = name.size();
  for (size_t at = set.find(name); at != std::string_view::npos; at = set.find(name, at + 1)) {
    if (at > 0 && set[at - 1] == '|' && at + n < set.size() && set[at + n] == '|') return true;
  }
  return false;
}

TNameSet::TNameSet(std::string_view set) : text_(set) {
  size_t start = set.find('|');
  if (start == std::string_view::npos) return;
  for (size_t bar; (bar = set.find('|', ++start)) != std::string_view::npos; start = bar) {
    if (bar > start) names_.emplace(set.substr(start, bar - start));
  }
}

bool TNameSet::Contains(std::string_view name) const {
  // Only whole names between two bars are in the hash set; the empty name
  // and names holding a bar are answered from the text.
  if (name.empty() || name.find('|') != std::string_view::npos)
    return NameSetContains(text_, name);
  return names_.find(name) != names_.end();
}

std::string_view SourceSlice(std::string_view text, int32_t pos, int32_t len) {
  if (pos < 0 || len <= 0 || static_cast<size_t>(pos) >= text.size()) return {};
  return text.substr(static_cast<size_t>(pos), static_cast<size_t>(len));
}

// Children are freed from a work list rather than by recursion, so a page of
// a million nested elements cannot exhaust the stack.
THElement::~THElement() {
  std::vector<std::unique_ptr<THElement>> pending = std::move(Children);
  while (!pending.empty()) {
    std::unique_ptr<THElement> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children) pending.push_back(std::move(child));
    node->Children.clear();
  }
}

THElement* THElement::SetParent(std::unique_ptr<THElement> node, THElement* parent) {
  node->Parent = parent;
  parent->Children.push_back(std::move(node));
  return parent->Children.back().get();
}

std::string THElement::Caption() const {
  switch (Kind) {
    case nkRoot: return {};
    case nkElement: return "<" + Name + ">";
    case nkText: return "テキスト";
    case nkScript: return "スクリプト";
    case nkComment: return "コメント";
    case nkDocType: return "DOCTYPE宣言";
    case nkXmlDecl: return "XML宣言";
    case nkProcInstr: return "処理命令";
    case nkCData: return "CDATAマーク区間";
    case nkInvalid: return "不正な文字列";
  }
  return {};
}

std::string_view THElement::NodeText() const { return SourceSlice(*Source, TextPos, TextLen); }

std::string_view THElement::ContentText() const {
  return SourceSlice(*Source, StartTagPos + StartTagLen, ContentLength());
}

bool THElement::AddAttribute(std::unique_ptr<THAttribute>& attribute) {
  if (IndexOfAttribute(attribute->Name) >= 0) return false;
  attribute->Owner = this;
  Attributes.push_back(std::move(attribute));
  if (Attributes.size() == kIndexFrom) {
    attributeIndex_ = std::make_unique<AttributeIndex>();
    for (size_t i = 0; i < Attributes.size(); ++i)
      attributeIndex_->emplace(Attributes[i]->Name, static_cast<int32_t>(i));
  } else if (attributeIndex_) {
    attributeIndex_->emplace(Attributes.back()->Name, AttributeCount() - 1);
  }
  return true;
}

std::string THElement::AttributeValueByName(std::string_view name) const {
  const int32_t i = IndexOfAttribute(name);
  return i < 0 ? std::string() : Attributes[i]->Value;
}

int32_t THElement::IndexOfAttribute(std::string_view name) const {
  if (attributeIndex_) {
    auto found = attributeIndex_->find(name);
    return found == attributeIndex_->end() ? -1 : found->second;
  }
  for (int32_t i = AttributeCount() - 1; i >= 0; --i)
    if (Attributes[i]->Name == name) return i;
  return -1;
}

bool THElement::HasAncestorIn(std::string_view set) const {
  for (const THElement* node = Parent; node != nullptr && node->Kind != nkRoot;
       node = node->Parent) {
    if (NameSetContains(set, node->Name)) return true;
  }
  return false;
}

void THElement::CollectDescendants(std::string_view set, std::vector<THElement*>& list) const {
  // Pre-order with an explicit stack: children are pushed in reverse so the
  // first child is taken first.
  std::vector<THElement*> stack;
  for (auto it = Children.rbegin(); it != Children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    THElement* node = stack.back();
    stack.pop_back();
    if (NameSetContains(set, node->Name)) list.push_back(node);
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      stack.push_back(it->get());
  }
}

}  // namespace tarvel
