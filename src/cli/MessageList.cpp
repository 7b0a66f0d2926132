#include "cli/MessageList.h"

#include "cli/CheckReport.h"
#include "files/MessageCatalogue.h"

namespace tarvel {

std::string MessageListText() {
  std::string list;
  for (const TMessageDef* def : MessageCatalogue()) {
    AppendDecimal(list, def->code);
    ((list += ' ') += def->key) += ' ';
    AppendDecimal(list, def->Level());
    ((list += ' ') += def->text) += '\n';
  }
  return list;
}

std::string MessageListJson() {
  std::string list = "{\"messages\":[";
  bool first = true;
  for (const TMessageDef* def : MessageCatalogue()) {
    if (!first) list += ',';
    first = false;
    AppendDecimal(list += "{\"code\":", def->code);
    ((list += ",\"key\":\"") += def->key) += '"';
    AppendDecimal(list += ",\"level\":", def->Level());
    (list += ",\"text\":") += JsonString(def->text);
    (list += ",\"verdict\":") += def->verdict ? "true" : "false";
    (list += ",\"brokenLink\":") += def->brokenLink ? "true" : "false";
    list += '}';
  }
  return list += "]}\n";
}

}  // namespace tarvel
