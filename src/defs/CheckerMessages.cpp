#include "defs/CheckerMessages.h"

namespace tarvel {

void Report(THErrors& errors, CheckerMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element) {
  const TMessageDef& def = CheckerMessage(id);
  if (!errors.Accepts(def)) return;
  errors.Add(def, FormatMessage(def.text, args), position, length, element);
}

}  // namespace tarvel
