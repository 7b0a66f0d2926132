#include "cli/CheckReport.h"

#include <cstdio>
#include <cstring>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

// "\x" and the byte's two hexadecimal digits.
void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  ((out += "\\x") += kDigits[c >> 4]) += kDigits[c & 15];
}

}  // namespace

LineCounter::Position LineCounter::At(int32_t offset) {
  size_t target = offset < 0 ? 0 : static_cast<size_t>(offset);
  if (target > text_.size()) target = text_.size();
  if (target < at_) {  // asked out of order: count again from the start
    at_ = 0;
    line_ = column_ = 1;
  }
  // Whole lines are skipped by a search for their ends; only the part of the
  // last line before the target is read character by character. A line feed
  // never stands inside a UTF-8 sequence, so both find the same lines.
  for (const void* lineFeed; at_ < target &&
                             (lineFeed = std::memchr(text_.data() + at_, '\n', target - at_));) {
    ++line_;
    column_ = 1;
    at_ = static_cast<size_t>(static_cast<const char*>(lineFeed) - text_.data()) + 1;
  }
  while (at_ < target) {
    ++column_;
    at_ += static_cast<unsigned char>(text_[at_]) < 0x80 ? 1 : Utf8SequenceLength(text_, at_);
  }
  return {line_, column_};
}

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7F)
      AppendHexEscape(out, c);
    else
      out += byte;
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8SequenceLength(text, i);
    if (c >= 0x80 && n == 1) {
      AppendHexEscape(out += '\\', c);  // not UTF-8
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace tarvel
