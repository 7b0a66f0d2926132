// A tree builder of its own for the everyday pages that declare the HTML
// standard's DOCTYPE: it reads them by the standard's tokenizer and tree
// construction rules, as far as such pages use them, many times as fast as
// the library, and makes the very tree, spans and messages the library's
// path makes. The moment a page leaves that subset (a parse error that
// changes the tree, misnested formatting elements that need the adoption
// agency, foster parenting, foreign content, templates, framesets, rare
// insertion modes, an element name or a character reference outside its
// tables, a name or value the library would alter, a NUL, nesting beyond its
// limits) it gives up and the library reads the page.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "parse/BlockMemory.h"
#include "parse/H5TreeBuilder.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"

namespace tarvel {

// Builds the tree of `text` under `root` as BuildHtml5Tree does and returns
// whether the page holds anything beyond its DOCTYPE, comments and blanks;
// nothing, with `root`, `errors` and `nodes` left as they were, for a page
// outside the subset. `yield`, when set, runs at fixed points.
std::optional<bool> BuildHtml5TreeFast(std::string_view text, TSourceSpan docType,
                                       THElement& root, THErrors& errors,
                                       std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                                       const std::function<void()>& yield);

}  // namespace tarvel
