// Find and replace over a page's editing form (UTF-8, CR LF). Positions and
// lengths are 0-based byte offsets and counts into the text. The pattern is
// plain text: without MatchCase, ASCII letters match either case, and every
// other byte (all of a multi-byte character) must be equal. A whole word is
// a match with no word character next to either end, where the end's own
// character is one: ASCII letters, digits, "_" and every non-ASCII
// character, as the editor's own word moves count them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

struct TSearchOptions {
  bool MatchCase = false;
  bool WholeWord = false;
};

struct TTextRange {
  size_t Position = 0;
  size_t Length = 0;
  size_t End() const { return Position + Length; }
  bool operator==(const TTextRange&) const = default;
};

class TTextSearch {
 public:
  TTextSearch(std::string_view pattern, TSearchOptions options);

  bool Empty() const { return pattern_.empty(); }
  // The first match that starts at or after `from` and ends by `end`.
  std::optional<TTextRange> Next(std::string_view text, size_t from,
                                 size_t end = std::string_view::npos) const;
  // The last match that ends at or before `before` and starts at or after
  // `begin`.
  std::optional<TTextRange> Previous(std::string_view text, size_t before, size_t begin = 0) const;
  // Whether [range) of `text` is a match itself.
  bool Matches(std::string_view text, TTextRange range) const;

  // The text of `within` with every match that does not overlap an earlier
  // one replaced by `replacement`, in one pass; `count` receives their
  // number.
  std::string ReplaceAll(std::string_view text, TTextRange within, std::string_view replacement,
                         size_t& count) const;

 private:
  // The byte as the pattern is compared: ASCII letters in lower case
  // unless MatchCase.
  char Fold(char byte) const;
  bool IsWholeWord(std::string_view text, size_t at) const;

  TSearchOptions options_;
  std::string pattern_;  // folded
  std::string reversed_;
  std::vector<size_t> borders_;  // of pattern_ and of reversed_, for the one-pass search
  std::vector<size_t> reversedBorders_;
};

}  // namespace tarvel
