// How the command-line checker renders results: line and column numbers for
// display, and JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvel {

// 1-based line and column of byte offsets into an editing-form text, the
// column counted in characters. Offsets asked for in increasing order cost
// one pass over the text in all.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}
  struct Position {
    int32_t line;
    int32_t column;
  };
  Position At(int32_t offset);

 private:
  std::string_view text_;
  size_t at_ = 0;  // counted up to here
  int32_t line_ = 1;
  int32_t column_ = 1;
};

// A JSON string literal, quotes included; bytes that are not valid UTF-8
// become U+FFFD so the document stays valid JSON.
std::string JsonString(std::string_view text);

}  // namespace tarvel
