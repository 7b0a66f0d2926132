/*
 * Turns a message id into its code and filled text in the caller's list.
 */
#include "defs/CheckerMessages.h"

namespace tarvel {

void Report(THErrors& errors, CheckerMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element) {
  // Tested before formatting, so a full list costs no string building.
  if (errors.IsFull()) return;
  const CheckerMessageDef& message = CheckerMessage(id);
  errors.Add(FormatMessage(message.text, args), message.code, position, length, element);
}

}  // namespace tarvel
