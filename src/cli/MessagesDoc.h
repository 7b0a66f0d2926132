// docs/messages.md, written from its template, the catalogue and the
// explanations, so that the page never drifts from what the program says.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// `page` with "@MESSAGE_TABLE@" replaced by the table of every row (code,
// key with its flags, level, text) and "@MESSAGE_EXPLANATIONS@" by a
// section per row with its explanation.
std::string MessagesMarkdown(std::string_view page);

}  // namespace tarvel
