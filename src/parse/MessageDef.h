// The row every message of the checker is declared by: its code, its stable
// key, its text and what it means for the page. Each subsystem declares its
// rows once, as constexpr tables; a recorded message points at its row, so
// whoever shows it reads code, key, level and text from one place.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvel {

// A message's level: 0 not an HTML document, 1 markup syntax, 2 against the
// document type, 3 warnings and notices. Lower is more serious.
constexpr int32_t MessageLevel(int32_t code) { return code / 1000; }

struct TMessageDef {
  int32_t code;
  // Lower-case words joined by "-", unique among all rows and stable across
  // versions: the name a user filters or suppresses the message by. Two
  // findings that share a code have keys of their own.
  std::string_view key;
  // "%s" marks where the call site's arguments go (FormatMessage).
  std::string_view text;
  // Says what the page is as a whole; a page gets each verdict once at most,
  // so a full message list still takes it.
  bool verdict = false;
  // The link it is reported on counts as broken.
  bool brokenLink = false;

  constexpr int32_t Level() const { return MessageLevel(code); }
};

}  // namespace tarvel
