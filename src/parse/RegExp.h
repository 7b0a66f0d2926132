// The regular-expression matcher behind the text utilities.
//
// What callers may rely on: the leftmost match wins; "^" is an anchor only as
// the first character of a pattern and "$" only as the last (elsewhere both
// are literal); "^" matches at the start of the text and of every line, "$" at
// its end and before CR or LF; "." matches any character but CR and LF; the
// ignore-case flag folds ASCII letters only; a multi-byte UTF-8 character is
// one character, and invalid UTF-8 in the text is never an error; an empty
// pattern matches at the start with length 0. A pattern that cannot be
// compiled raises ERegexError.
//
// Compiled patterns are kept for the life of the process, so each distinct
// pattern is compiled once; matching may run on several threads at once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvel {

class ERegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegexHit {
  int32_t position = 0;  // 1-based; 0 when there is no match
  int32_t length = 0;
};

// Replaces the first match by `replacement` (literal text); 1 when replaced.
int32_t RegexReplaceFirst(std::string_view pattern, bool ignoreCase, std::string_view replacement,
                          std::string& text);

// Replaces every match; after an empty match the next character is kept and
// the search goes on after it. Returns the number of replacements.
int32_t RegexReplaceAll(std::string_view pattern, bool ignoreCase, std::string_view replacement,
                        std::string& text);

RegexHit RegexFindFirst(std::string_view pattern, bool ignoreCase, std::string_view text);

}  // namespace tarvel
