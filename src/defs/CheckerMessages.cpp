#include "defs/CheckerMessages.h"

namespace tarvel {

void Report(THErrors& errors, CheckerMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element) {
  const CheckerMessageDef& message = CheckerMessage(id);
  if (!errors.Accepts(message.code)) return;
  errors.Add(FormatMessage(message.text, args), message.code, position, length, element);
}

}  // namespace tarvel
