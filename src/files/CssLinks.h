// The references of a style sheet: the address of every url(...) and of
// every @import given as a string, outside comments.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvel {

struct TCssLink {
  std::string_view Value;  // as written, quotes and blanks left out
  size_t Pos = 0;          // of the value in the style sheet's text
};

// A linear scan: each byte is looked at a bounded number of times.
std::vector<TCssLink> CssLinks(std::string_view css);

}  // namespace tarvel
