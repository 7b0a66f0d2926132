#include "parse/LineCounter.h"

#include <algorithm>
#include <cstring>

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
