// The message list of one checked page.
//
// Positions and lengths are 0-based byte offsets and byte counts into the page
// text in its editing form (UTF-8, CR LF). Line numbers are never stored; a
// consumer that shows one derives it from the offset.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "parse/MessageDef.h"

namespace tarvel {

class THElement;

// A message text from its pattern: each "%s" in turn is replaced by the next
// argument. Arguments are inserted as they are, never read as patterns.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

class THErrors {
 public:
  // Messages past this many are dropped silently, whatever their level or
  // position, so a hostile page cannot grow the list without bound; only
  // verdicts pass. They often come after the list is full, so a page that is
  // not HTML stays at level 0 however many messages came first.
  static constexpr int32_t kMaxCount = 1000;

  // Inserts the message of row `def` (which must outlive the list) with its
  // text `message` after every entry whose position is less than or equal
  // to `position`, so the list stays in position order and equal positions
  // keep the order in which they were added; dropped when Accepts(def) is
  // false. `element` is not owned.
  void Add(const TMessageDef& def, std::string_view message, int32_t position, int32_t length,
           const THElement* element);

  // Removes every message for which `drop(def, position)` holds, keeping
  // the order of the rest; returns how many went.
  template <typename Drop>
  int32_t DropIf(const Drop& drop) {
    const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&drop](const Entry& e) {
      return drop(*e.def, e.position);
    });
    const auto count = static_cast<int32_t>(entries_.end() - gone);
    entries_.erase(gone, entries_.end());
    return count;
  }

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The lowest level among the messages; 9 when there is none.
  int32_t LowestLevel() const;

  // Whether further messages but verdicts are dropped; lets callers skip
  // composing them.
  bool IsFull() const { return Count() >= kMaxCount; }
  bool Accepts(const TMessageDef& def) const { return !IsFull() || def.verdict; }
  const std::string& Messages(int32_t i) const { return entries_.at(i).message; }
  const TMessageDef& Defs(int32_t i) const { return *entries_.at(i).def; }
  int32_t Codes(int32_t i) const { return entries_.at(i).def->code; }
  int32_t Positions(int32_t i) const { return entries_.at(i).position; }
  int32_t Lengths(int32_t i) const { return entries_.at(i).length; }
  const THElement* Elements(int32_t i) const { return entries_.at(i).element; }

 private:
  struct Entry {
    std::string message;
    const TMessageDef* def;
    int32_t position;
    int32_t length;
    const THElement* element;
  };
  std::vector<Entry> entries_;
};

}  // namespace tarvel
