#include "parse/TextSearch.h"

#include <algorithm>

namespace tarvel {
namespace {

char FoldCase(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}

bool IsWordByte(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') ||
         (FoldCase(byte) >= 'a' && FoldCase(byte) <= 'z');
}

// For each prefix of `pattern`, the length of its longest proper prefix
// that is also its suffix (Knuth-Morris-Pratt).
std::vector<size_t> Borders(std::string_view pattern) {
  std::vector<size_t> borders(pattern.size(), 0);
  for (size_t i = 1, k = 0; i < pattern.size(); ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = borders[k - 1];
    if (pattern[i] == pattern[k]) ++k;
    borders[i] = k;
  }
  return borders;
}

}  // namespace

TTextSearch::TTextSearch(std::string_view pattern, TSearchOptions options) : options_(options) {
  for (const char c : pattern) pattern_ += Fold(c);
  reversed_.assign(pattern_.rbegin(), pattern_.rend());
  borders_ = Borders(pattern_);
  reversedBorders_ = Borders(reversed_);
}

char TTextSearch::Fold(char byte) const { return options_.MatchCase ? byte : FoldCase(byte); }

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
  if (Empty() || range.Length != pattern_.size() || range.End() > text.size()) return false;
  for (size_t i = 0; i < range.Length; ++i)
    if (Fold(text[range.Position + i]) != pattern_[i]) return false;
  return IsWholeWord(text, range.Position);
}

// One pass that finds every match, overlapping ones too, so that a match
// that is no whole word costs nothing more: linear in the text whatever the
// pattern.
std::optional<TTextRange> TTextSearch::Next(std::string_view text, size_t from, size_t end) const {
  end = std::min(end, text.size());
  const size_t m = pattern_.size();
  if (Empty() || from > end) return std::nullopt;
  for (size_t i = from, k = 0; i < end; ++i) {
    const char c = Fold(text[i]);
    while (k > 0 && c != pattern_[k]) k = borders_[k - 1];
    if (c == pattern_[k]) ++k;
    if (k < m) continue;
    if (IsWholeWord(text, i + 1 - m)) return TTextRange{i + 1 - m, m};
    k = borders_[k - 1];
  }
  return std::nullopt;
}

// The same pass backwards, with the pattern reversed.
std::optional<TTextRange> TTextSearch::Previous(std::string_view text, size_t before,
                                                size_t begin) const {
  before = std::min(before, text.size());
  const size_t m = pattern_.size();
  if (Empty() || before < begin + m) return std::nullopt;
  for (size_t i = before, k = 0; i-- > begin;) {
    const char c = Fold(text[i]);
    while (k > 0 && c != reversed_[k]) k = reversedBorders_[k - 1];
    if (c == reversed_[k]) ++k;
    if (k < m) continue;
    if (IsWholeWord(text, i)) return TTextRange{i, m};
    k = reversedBorders_[k - 1];
  }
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
