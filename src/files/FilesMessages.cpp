#include "files/FilesMessages.h"

namespace tarvel {

bool Report(THErrors& errors, LinkMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length) {
  const TMessageDef& def = LinkMessage(id);
  if (!errors.IsFull()) errors.Add(def, FormatMessage(def.text, args), position, length, nullptr);
  return def.brokenLink;
}

}  // namespace tarvel
