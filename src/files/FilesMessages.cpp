/*
 * Turns a link message's table row into an error entry and a verdict.
 */
#include "files/FilesMessages.h"

namespace tarvel {

bool Report(THErrors& errors, LinkMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length) {
  const LinkMessageDef& message = LinkMessage(id);
  // A full list skips only the formatting and adding; the verdict is still returned.
  if (!errors.IsFull())
    errors.Add(FormatMessage(message.text, args), message.code, position, length, nullptr);
  return message.broken;
}

}  // namespace tarvel
