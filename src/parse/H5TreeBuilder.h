// The tree of a page that declares the HTML standard's DOCTYPE ("<!DOCTYPE
// html>"), built by the standard's parsing rules: void elements, optional
// tags, raw text, foreign content (svg, math) and named character
// references as a browser reads them. The tree construction is the gumbo
// library's; its positions are byte offsets into the text it is given, the
// page's editing form, so every node keeps its span as the other pages' do.
// The parse errors that change what the page means become level-1 messages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "parse/BlockMemory.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"

namespace tarvel {

// The label such a page's document type gets.
inline constexpr std::string_view kHtml5Label = "HTML5";

// Where the standard's DOCTYPE of `text` stands: first in the page, after
// blanks and comments only; "<!DOCTYPE html>" in any letter case, or with
// SYSTEM "about:legacy-compat" (either quote), blanks allowed as the
// standard allows them. Nothing for any other page.
struct TSourceSpan {
  int32_t Pos = 0;
  int32_t Len = 0;
};
std::optional<TSourceSpan> FindHtml5DocType(std::string_view text);

// The standard's tree construction looks down the stack of open elements at
// most start tags, so its time grows with the nesting depth times the tags;
// and the library compares each attribute of a tag with those before it.
// Whether the page's tags can nest no deeper than `depth` and hold no more
// than `attributes` attributes each: upper bounds read in one pass over the
// tags (comments and raw text skipped, void elements and the elements that
// close their own kind not counted).
//
// And each text after a block that left formatting elements (a, b, em,
// font ...) open gets a copy of every one of them: a page that leaves
// thousands open makes a tree of millions of copies. Whether formatting
// start tags stay no more than `formatting` ahead of their end tags.
struct THtml5Limits {
  int32_t depth;
  int32_t attributes;
  int32_t formatting = 64;
};
bool WithinLimits(std::string_view text, THtml5Limits limits);
// The limits up to which a page is parsed by the standard's rules; browsers
// stop nesting at about the same depth, and real tags hold a few dozen
// attributes at most.
inline constexpr THtml5Limits kHtml5Limits = {512, 256};

// The HTML standard's void elements: no content and no end tag.
bool IsHtml5VoidElement(std::string_view name);

// Builds the tree of `text` (whose DOCTYPE FindHtml5DocType found at
// `docType`) under `root` by the library's tree construction, appending
// every node to `nodes` in tree order. Returns whether the page holds
// anything beyond its DOCTYPE, comments and blanks. `yield`, when set, runs
// at fixed points. Call it only within kHtml5Limits.
bool BuildHtml5TreeWithLibrary(std::string_view text, TSourceSpan docType, THElement& root,
                               THErrors& errors,
                               std::vector<THElement*, TBlockAllocator<THElement*>>& nodes,
                               const std::function<void()>& yield);

}  // namespace tarvel
