/*
 * Turns an element name into a small number and back. The number is a name's place in one constant
 * list plus one, which leaves 0 free to mean both an empty slot of the hash table and an unknown
 * name. Lookups go through that table, while the way back indexes the list directly.
 */
#include "parse/ElementNames.h"

#include <array>

namespace tarvel {
namespace {

// The order fixes the ids: "a" is 1, "abbr" 2, "var" 91. Inserting a name shifts the ids after it,
// and `kCount` must grow with the list, or a shorter list would end in empty names.
constexpr std::array<std::string_view, TElementNames::kCount> kNames = {
    "a",        "abbr",     "acronym",  "address",  "applet", "area",   "b",        "base",
    "basefont", "bdo",      "big",      "blockquote", "body", "br",     "button",   "caption",
    "center",   "cite",     "code",     "col",      "colgroup", "dd",   "del",      "dfn",
    "dir",      "div",      "dl",       "dt",       "em",     "fieldset", "font",   "form",
    "frame",    "frameset", "h1",       "h2",       "h3",     "h4",     "h5",       "h6",
    "head",     "hr",       "html",     "i",        "iframe", "img",    "input",    "ins",
    "isindex",  "kbd",      "label",    "legend",   "li",     "link",   "map",      "menu",
    "meta",     "noframes", "noscript", "object",   "ol",     "optgroup", "option", "p",
    "param",    "pre",      "q",        "s",        "samp",   "script", "select",   "small",
    "span",     "strike",   "strong",   "style",    "sub",    "sup",    "table",    "tbody",
    "td",       "textarea", "tfoot",    "th",       "thead",  "title",  "tr",       "tt",
    "u",        "ul",       "var",
};

// Open addressing over a power of two at most a quarter full, so that a
// probe for an unknown name ends at an empty slot almost at once.
class TNameTable {
 public:
  TNameTable() {
    for (size_t i = 0; i < kNames.size(); ++i) {
      size_t at = Start(kNames[i]);
      while (slots_[at] != 0) at = (at + 1) % kSlots;
      slots_[at] = static_cast<int32_t>(i + 1);
    }
  }

  int32_t Id(std::string_view name) const {
    for (size_t at = Start(name);; at = (at + 1) % kSlots) {
      const int32_t id = slots_[at];
      // An empty slot is tested first, since id 0 has no name to compare with.
      if (id == 0 || kNames[static_cast<size_t>(id - 1)] == name) return id;
    }
  }

 private:
  static constexpr size_t kSlots = 512;
  static size_t Start(std::string_view name) { return TNameHash()(name) % kSlots; }

  std::array<int32_t, kSlots> slots_{};
};

}  // namespace

int32_t TElementNames::Id(std::string_view name) {
  // Built once, on the first call.
  static const TNameTable table;
  return table.Id(name);
}

// An id of 0 wraps to a huge index, so `at` throws std::out_of_range.
std::string_view TElementNames::Name(int32_t id) { return kNames.at(static_cast<size_t>(id - 1)); }

}  // namespace tarvel
