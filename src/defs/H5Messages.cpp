#include "defs/H5Messages.h"

namespace tarvel {

void Report(THErrors& errors, H5Msg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element) {
  const TMessageDef& def = kHtml5Messages[static_cast<size_t>(id)];
  if (!errors.Accepts(def)) return;
  errors.Add(def, FormatMessage(def.text, args), position, length, element);
}

}  // namespace tarvel
