#include "parse/LineCounter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tarvel {

size_t TLineCounter::FindBreak(size_t from, size_t to) const {
  if (from >= to) return to;
  const void* lf = std::memchr(text_.data() + from, '\n', to - from);
  const size_t lineFeed =
      lf ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : to;
  const void* cr = std::memchr(text_.data() + from, '\r', lineFeed - from);
  return cr ? static_cast<size_t>(static_cast<const char*>(cr) - text_.data()) : lineFeed;
}

void TLineCounter::TakeBreak(size_t at) {
  const bool crLf = text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n';
  at_ = lineStart_ = at + (crLf ? 2 : 1);
  lineEnd_ = std::string_view::npos;
  ++place_.Line;
  place_.Column = 1;
}

TTextPlace TLineCounter::At(int32_t offset) {
  size_t target = std::min(static_cast<size_t>(std::max(offset, 0)), text_.size());
  // The target is never the LF of a CR LF, so that a break taken before the
  // target never ends past it.
  if (target > 0 && target < text_.size() && text_[target] == '\n' && text_[target - 1] == '\r')
    --target;
  if (target < at_) {
    at_ = lineStart_ = 0;
    lineEnd_ = std::string_view::npos;
    place_ = {};
  }
  // Far from the target whole lines are skipped by searches for their ends;
  // near it, where the next offset mostly is, one pass reads breaks and
  // characters together.
  constexpr size_t kNear = 256;
  while (target - at_ > kNear) {
    const size_t lineBreak = FindBreak(at_, target);
    if (lineBreak == target) break;
    TakeBreak(lineBreak);
  }
  while (at_ < target) {
    if (text_[at_] == '\r' || text_[at_] == '\n')
      TakeBreak(at_);
    else
      place_.Column += !IsContinuation(text_[at_++]);
  }
  return place_;
}

std::string_view TLineCounter::Line() {
  if (lineEnd_ == std::string_view::npos) lineEnd_ = FindBreak(at_, text_.size());
  return text_.substr(lineStart_, lineEnd_ - lineStart_);
}

}  // namespace tarvel

namespace tarvel {
namespace {

// The value of the digit at `at` (ASCII or full-width "０" to "９", whose
// UTF-8 form is EF BC 90 to EF BC 99) and its length in bytes; 0 bytes when
// no digit stands there.
std::pair<int, size_t> DigitAt(std::string_view text, size_t at) {
  if (text[at] >= '0' && text[at] <= '9') return {text[at] - '0', 1};
  if (text.substr(at, 2) == "\xEF\xBC" && at + 2 < text.size()) {
    const auto last = static_cast<unsigned char>(text[at + 2]);
    if (last >= 0x90 && last <= 0x99) return {last - 0x90, 3};
  }
  return {0, 0};
}

// The numbers of `typed`, at most `most` of them; a number too large for a
// line stays at the largest one.
std::vector<int32_t> NumbersOf(std::string_view typed, size_t most) {
  constexpr int32_t kLargest = 1'000'000'000;
  std::vector<int32_t> numbers;
  bool inNumber = false;
  for (size_t at = 0; at < typed.size() && numbers.size() <= most;) {
    const auto [digit, length] = DigitAt(typed, at);
    if (length == 0) {
      inNumber = false;
      ++at;
      continue;
    }
    if (!inNumber) numbers.push_back(0);
    inNumber = true;
    numbers.back() =
        static_cast<int32_t>(std::min<int64_t>(kLargest, numbers.back() * int64_t{10} + digit));
    at += length;
  }
  if (numbers.size() > most) numbers.resize(most);
  return numbers;
}

}  // namespace

std::optional<TTextPlace> ParseTextPlace(std::string_view typed) {
  const std::vector<int32_t> numbers = NumbersOf(typed, 2);
  if (numbers.empty() || numbers[0] < 1) return std::nullopt;
  return TTextPlace{numbers[0], numbers.size() > 1 ? std::max(1, numbers[1]) : 1};
}

}  // namespace tarvel
