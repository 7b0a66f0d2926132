#include "parse/LineCounter.h"

#include <algorithm>
#include <cstring>

#include "parse/Utf8.h"

namespace tarvel {

size_t TLineCounter::FindBreak(size_t from, size_t to) const {
  if (from >= to) return to;
  const void* lf = std::memchr(text_.data() + from, '\n', to - from);
  const size_t lineFeed =
      lf ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : to;
  const void* cr = std::memchr(text_.data() + from, '\r', lineFeed - from);
  return cr ? static_cast<size_t>(static_cast<const char*>(cr) - text_.data()) : lineFeed;
}

TTextPlace TLineCounter::At(int32_t offset) {
  size_t target = std::min(static_cast<size_t>(std::max(offset, 0)), text_.size());
  if (target > 0 && target < text_.size() && text_[target] == '\n' && text_[target - 1] == '\r')
    --target;
  if (target < at_) {
    at_ = lineStart_ = 0;
    lineEnd_ = std::string_view::npos;
    place_ = {};
  }
  // Whole lines are skipped by a search for their ends; only the part of the
  // last line before the target is read character by character. Neither CR
  // nor LF stands inside a UTF-8 sequence, so both find the same lines.
  while (at_ < target) {
    const size_t lineBreak = FindBreak(at_, target);
    if (lineBreak == target) {
      for (; at_ < target; ++place_.Column)
        at_ += static_cast<unsigned char>(text_[at_]) < 0x80 ? 1 : Utf8SequenceLength(text_, at_);
      break;
    }
    // The target is never the LF of this break's CR LF, so the break ends
    // at the target or before it.
    const bool crLf =
        text_[lineBreak] == '\r' && lineBreak + 1 < text_.size() && text_[lineBreak + 1] == '\n';
    at_ = lineStart_ = lineBreak + (crLf ? 2 : 1);
    lineEnd_ = std::string_view::npos;
    ++place_.Line;
    place_.Column = 1;
  }
  return place_;
}

std::string_view TLineCounter::Line() {
  if (lineEnd_ == std::string_view::npos) lineEnd_ = FindBreak(at_, text_.size());
  return text_.substr(lineStart_, lineEnd_ - lineStart_);
}

}  // namespace tarvel
