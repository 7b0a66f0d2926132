// Where a byte offset into a text stands as line and column, for showing a
// message's place. Line and column are 1-based and the column counts
// characters: every byte but a UTF-8 continuation byte starts one, so a
// sequence, also one cut off, counts once. Offsets are 0-based byte counts.
// CR LF, a lone CR and a lone LF each end a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvel {

struct TTextPlace {
  int32_t Line = 1;
  int32_t Column = 1;
  bool operator==(const TTextPlace&) const = default;
};

class TLineCounter {
 public:
  explicit TLineCounter(std::string_view text) : text_(text) {}

  // The place of `offset`; one past the end and beyond stand at the end, a
  // negative offset at the start. An offset on the LF of a CR LF stands
  // where the line break starts. Offsets asked for in increasing order cost
  // one pass over the text in all; a smaller one counts again from the start.
  TTextPlace At(int32_t offset);
  // The text of the line the last At stood on, without its line break.
  std::string_view Line();

 private:
  static bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
  }
  // The first CR or LF in [from, to); `to` when there is none.
  size_t FindBreak(size_t from, size_t to) const;
  // Goes past the line break at `at`.
  void TakeBreak(size_t at);

  std::string_view text_;
  size_t at_ = 0;  // counted up to here
  size_t lineStart_ = 0;
  size_t lineEnd_ = std::string_view::npos;  // found by Line; npos until then
  TTextPlace place_;
};

}  // namespace tarvel

namespace tarvel {

// A place as the user types it to go there: a line number, optionally
// followed by a column, in any separation ("12", "12:5", "12 行 5 桁");
// digits may be full-width. Nothing when no line number above 0 is given.
std::optional<TTextPlace> ParseTextPlace(std::string_view typed);

}  // namespace tarvel
