#include "parse/HErrors.h"

#include <algorithm>

namespace tarvel {

void THErrors::Add(std::string_view message, int32_t code, int32_t position, int32_t length,
                   const THElement* element) {
  if (Count() >= kMaxCount) return;
  auto at = std::upper_bound(entries_.begin(), entries_.end(), position,
                             [](int32_t pos, const Entry& e) { return pos < e.position; });
  entries_.insert(at, Entry{std::string(message), code, position, length, element});
}

}  // namespace tarvel
