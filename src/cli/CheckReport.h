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

// A JSON string literal, quotes included. A byte that is not valid UTF-8
// (a file name may hold any) shows as the text \xNN, with NN its two
// hexadecimal digits, so that it stays visible and the document valid JSON.
std::string JsonString(std::string_view text);

// A file name for a line of text: a line feed becomes \n and every other
// control byte \xNN, so that a name holding them stays on its one line.
std::string PrintableName(std::string_view name);

}  // namespace tarvel
