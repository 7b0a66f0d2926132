// Every message the checker can report, from the tables of parsing,
// validation and the link check: what a list of rules, a filter by key or a
// suppression reads.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "parse/MessageDef.h"

namespace tarvel {

// All rows, sorted by code; rows of one code in the order their table
// declares them. Built once.
std::span<const TMessageDef* const> MessageCatalogue();

// The index of `def` in MessageCatalogue(), for holding a row in two bytes;
// -1 for a row that is not in it.
int32_t MessageIndex(const TMessageDef& def);

// The row with `key`; null when there is none.
const TMessageDef* MessageByKey(std::string_view key);

}  // namespace tarvel
