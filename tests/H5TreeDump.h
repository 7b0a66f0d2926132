// The whole of an HTML5 tree as text, so that the two tree builders can be
// held to the same result: every node with its kind, name, depth and spans,
// every attribute with its value and spans, every message with its code,
// span and the node it names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parse/BlockMemory.h"
#include "parse/H5FastTree.h"
#include "parse/H5TreeBuilder.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"

namespace tarvel {

struct TH5Build {
  bool Handled = true;  // false: the fast builder gave up
  std::string Dump;
};

inline std::string DumpH5Tree(const THElement& root,
                              const std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                              const THErrors& errors, bool hasContent) {
  std::string out = hasContent ? "content\n" : "empty\n";
  std::unordered_map<const THElement*, size_t> index;
  for (const THElement* node : nodes) index[node] = index.size();
  auto number = [&index](const THElement* node) {
    const auto found = index.find(node);
    return found == index.end() ? std::string("-") : std::to_string(found->second);
  };
  for (const THElement* node : nodes) {
    out += std::to_string(node->Kind) + " " + node->Name + " id" + std::to_string(node->NameId) +
           " parent " + (node->Parent == &root ? std::string("root") : number(node->Parent)) +
           " depth " + std::to_string(node->Depth) + " text " + std::to_string(node->TextPos) +
           "+" + std::to_string(node->TextLen) + " start " + std::to_string(node->StartTagPos) +
           "+" + std::to_string(node->StartTagLen) + " end " + std::to_string(node->EndTagPos) +
           "+" + std::to_string(node->EndTagLen) + (node->IsEmpty ? " empty" : "") +
           (node->EndTagOmitted ? " omitted" : "") + (node->ClosedAtStartTag ? " closed" : "") +
           "\n";
    for (const THAttribute* a : node->Attributes)
      out += "  @" + a->Name + "=" + a->Value + " name " + std::to_string(a->NamePos) + "+" +
             std::to_string(a->NameLen) + " equals " + std::to_string(a->EqualsPos) + " value " +
             std::to_string(a->ValuePos) + "+" + std::to_string(a->ValueLen) + "\n";
  }
  for (int32_t i = 0; i < errors.Count(); ++i)
    out += "! " + std::to_string(errors.Codes(i)) + " " + std::to_string(errors.Positions(i)) + "+" +
           std::to_string(errors.Lengths(i)) + " " + number(errors.Elements(i)) + " " +
           errors.Messages(i) + "\n";
  return out;
}

// The tree of `text` (a page with the standard's DOCTYPE) by the fast tree
// builder, or by the library's path when `library` is set.
inline TH5Build BuildH5Tree(const std::string& text, bool library) {
  const std::optional<TSourceSpan> docType = FindHtml5DocType(text);
  TH5Build build;
  if (!docType) return {false, ""};
  THElement root(std::make_shared<const std::string>(text), nkRoot);
  THErrors errors;
  std::vector<THElement*, TBlockAllocator<THElement*>> nodes;
  const std::function<void()> noYield;
  bool hasContent = false;
  if (library) {
    hasContent = BuildHtml5TreeWithLibrary(text, *docType, root, errors, nodes, noYield);
  } else {
    const std::optional<bool> fast = BuildHtml5TreeFast(text, *docType, root, errors, nodes, noYield);
    if (!fast) return {false, ""};
    hasContent = *fast;
  }
  build.Dump = DumpH5Tree(root, nodes, errors, hasContent);
  return build;
}

}  // namespace tarvel
