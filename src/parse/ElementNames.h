// Numbers for the element names HTML 4.01 and XHTML 1.0 define, so that the
// tree builder and the validator test a name against their sets by an index
// instead of a string lookup. Names are compared exactly: only the lower-case
// spelling has an id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvel {

// FNV-1a for hash tables keyed by element and attribute names: they are
// short, and a plain loop beats the general string hash there. Transparent,
// so that a table of strings is searched by a view.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const {
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }
};

class TElementNames {
 public:
  // The known names have the ids 1 to kCount.
  static constexpr int32_t kCount = 91;

  // The id of `name`; 0 for every name that is not a known one.
  static int32_t Id(std::string_view name);
  // The name of a known id.
  static std::string_view Name(int32_t id);
};

}  // namespace tarvel
