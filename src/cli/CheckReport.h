// How the command-line checker renders texts: JSON strings and file names.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// A JSON string literal, quotes included. A byte that is not valid UTF-8
// (a file name may hold any) shows as the text \xNN, with NN its two
// hexadecimal digits, so that it stays visible and the document valid JSON.
std::string JsonString(std::string_view text);

// A file name for a line of text: a line feed becomes \n and every other
// control byte \xNN, so that a name holding them stays on its one line.
std::string PrintableName(std::string_view name);

}  // namespace tarvel
