#include "parse/HErrors.h"

#include <algorithm>

namespace tarvel {

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  auto arg = args.begin();
  for (size_t at = 0; at < pattern.size();) {
    const size_t slot = pattern.find("%s", at);
    // Surplus slots stay in the text as a literal "%s"; surplus arguments are ignored.
    if (slot == std::string_view::npos || arg == args.end()) {
      text.append(pattern.substr(at));
      break;
    }
    text.append(pattern.substr(at, slot - at)).append(*arg++);
    at = slot + 2;
  }
  return text;
}

void THErrors::Add(const TMessageDef& def, std::string_view message, int32_t position,
                   int32_t length, const THElement* element) {
  if (!Accepts(def)) return;
  auto at = std::upper_bound(entries_.begin(), entries_.end(), position,
                             [](int32_t pos, const Entry& e) { return pos < e.position; });
  entries_.insert(at, Entry{std::string(message), &def, position, length, element});
}

int32_t THErrors::LowestLevel() const {
  int32_t level = 9;
  for (const Entry& entry : entries_) level = std::min(level, entry.def->Level());
  return level;
}

}  // namespace tarvel
