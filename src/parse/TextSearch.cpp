#include "parse/TextSearch.h"

#include <algorithm>
#include <functional>

namespace tarvel {
namespace {

char FoldCase(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

bool IsWordByte(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (FoldCase(byte) >= 'a' && FoldCase(byte) <= 'z');
}

struct TFoldedEqual {
  bool operator()(char a, char b) const { return FoldCase(a) == FoldCase(b); }
};
struct TFoldedHash {
  size_t operator()(char c) const { return std::hash<char>()(FoldCase(c)); }
};

}  // namespace

TTextSearch::TTextSearch(std::string_view pattern, TSearchOptions options)
    : pattern_(pattern), options_(options) {}

bool TTextSearch::EqualAt(std::string_view text, size_t at) const {
  if (at + pattern_.size() > text.size()) return false;
  const std::string_view candidate = text.substr(at, pattern_.size());
  return options_.MatchCase ? candidate == pattern_
                            : std::equal(candidate.begin(), candidate.end(), pattern_.begin(),
                                         TFoldedEqual());
}

// A character before a match's first byte ends in a byte that is a word
// byte exactly when the character is a word character; the same holds for
// the lead byte of the character after it.
bool TTextSearch::IsWholeWord(std::string_view text, size_t at) const {
  if (!options_.WholeWord) return true;
  const size_t end = at + pattern_.size();
  if (at > 0 && IsWordByte(pattern_.front()) && IsWordByte(text[at - 1])) return false;
  return !(end < text.size() && IsWordByte(pattern_.back()) && IsWordByte(text[end]));
}

bool TTextSearch::Matches(std::string_view text, TTextRange range) const {
  return !Empty() && range.Length == pattern_.size() && EqualAt(text, range.Position) &&
         IsWholeWord(text, range.Position);
}

std::optional<TTextRange> TTextSearch::Next(std::string_view text, size_t from, size_t end) const {
  end = std::min(end, text.size());
  if (Empty() || from > end) return std::nullopt;
  // Boyer-Moore-Horspool keeps a search of a long page near one pass.
  if (options_.MatchCase)
    return NextWith(text, from, end, std::boyer_moore_horspool_searcher(pattern_.begin(), pattern_.end()));
  return NextWith(text, from, end,
                  std::boyer_moore_horspool_searcher(pattern_.begin(), pattern_.end(),
                                                     TFoldedHash(), TFoldedEqual()));
}

template <typename Searcher>
std::optional<TTextRange> TTextSearch::NextWith(std::string_view text, size_t from, size_t end,
                                                const Searcher& searcher) const {
  const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
  for (auto at = text.begin() + static_cast<std::ptrdiff_t>(from); at != last;) {
    const auto found = searcher(at, last).first;
    if (found == last) break;
    const auto position = static_cast<size_t>(found - text.begin());
    if (IsWholeWord(text, position)) return TTextRange{position, pattern_.size()};
    at = found + 1;
  }
  return std::nullopt;
}

std::optional<TTextRange> TTextSearch::Previous(std::string_view text, size_t before,
                                                size_t begin) const {
  before = std::min(before, text.size());
  if (Empty() || before < begin + pattern_.size()) return std::nullopt;
  for (size_t at = before - pattern_.size() + 1; at-- > begin;)
    if (EqualAt(text, at) && IsWholeWord(text, at)) return TTextRange{at, pattern_.size()};
  return std::nullopt;
}

std::string TTextSearch::ReplaceAll(std::string_view text, TTextRange within,
                                    std::string_view replacement, size_t& count) const {
  count = 0;
  std::string result;
  const size_t end = std::min(within.End(), text.size());
  size_t copied = std::min(within.Position, end);
  result.reserve(end - copied);
  for (auto match = Next(text, copied, end); match; match = Next(text, match->End(), end)) {
    result.append(text.substr(copied, match->Position - copied)).append(replacement);
    copied = match->End();
    ++count;
  }
  result.append(text.substr(copied, end - copied));
  return result;
}

}  // namespace tarvel
