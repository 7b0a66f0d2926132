#include "files/MessageCatalogue.h"

#include <algorithm>
#include <vector>

#include "defs/CheckerMessages.h"
#include "defs/H5Messages.h"
#include "files/FilesMessages.h"
#include "parse/ParseMessages.h"

namespace tarvel {
namespace {

std::vector<const TMessageDef*> CollectRows() {
  std::vector<const TMessageDef*> rows;
  for (const auto& table : {std::span<const TMessageDef>(kParseMessages),
                            std::span<const TMessageDef>(kCheckerMessages),
                            std::span<const TMessageDef>(kHtml5Messages),
                            std::span<const TMessageDef>(kLinkMessages)})
    for (const TMessageDef& def : table) rows.push_back(&def);
  std::ranges::stable_sort(rows, {}, &TMessageDef::code);
  return rows;
}

}  // namespace

std::span<const TMessageDef* const> MessageCatalogue() {
  static const std::vector<const TMessageDef*> rows = CollectRows();
  return rows;
}

int32_t MessageIndex(const TMessageDef& def) {
  const std::span<const TMessageDef* const> rows = MessageCatalogue();
  for (auto row = std::ranges::lower_bound(rows, def.code, {}, &TMessageDef::code);
       row != rows.end() && (*row)->code == def.code; ++row)
    if (*row == &def) return static_cast<int32_t>(row - rows.begin());
  return -1;
}

const TMessageDef* MessageByKey(std::string_view key) {
  for (const TMessageDef* def : MessageCatalogue())
    if (def->key == key) return def;
  return nullptr;
}

}  // namespace tarvel
