#include "parse/ParseMessages.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tarvel {
namespace {

constexpr bool SortedByCode() {
  for (size_t i = 1; i < std::size(kParseMessages); ++i)
    if (kParseMessages[i - 1].code >= kParseMessages[i].code) return false;
  return true;
}
static_assert(SortedByCode(), "kParseMessages must be sorted by code, each code once");

}  // namespace

const TMessageDef& ParseMessage(ParseMsg code) {
  const auto* found =
      std::lower_bound(std::begin(kParseMessages), std::end(kParseMessages), Code(code),
                       [](const TMessageDef& def, int32_t c) { return def.code < c; });
  if (found == std::end(kParseMessages) || found->code != Code(code))
    throw std::logic_error("no parse message with code " +
                           std::to_string(static_cast<int32_t>(code)));
  return *found;
}

void Report(THErrors& errors, ParseMsg code, int32_t position, int32_t length,
            const THElement* element, std::initializer_list<std::string_view> args) {
  const TMessageDef& def = ParseMessage(code);
  if (!errors.Accepts(def)) return;
  if (args.size() == 0)
    errors.Add(def, def.text, position, length, element);
  else
    errors.Add(def, FormatMessage(def.text, args), position, length, element);
}

}  // namespace tarvel
