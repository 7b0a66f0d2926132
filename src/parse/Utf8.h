// UTF-8 sequence boundaries, for code that must step over or keep whole
// characters of a byte string.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvel {

// The length of the well-formed UTF-8 sequence that starts at `at`; 1 when
// the bytes there are not one, so that invalid text is stepped over byte by
// byte.
inline size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  if (at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace tarvel
