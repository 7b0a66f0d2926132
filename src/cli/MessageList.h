// The message catalogue as --list-messages prints it.
#pragma once

#include <string>

namespace tarvel {

// A line per row, sorted by code: CODE KEY LEVEL TEXT.
std::string MessageListText();
// {"messages":[...]}: each row's code, key, level, text and flags.
std::string MessageListJson();

}  // namespace tarvel
