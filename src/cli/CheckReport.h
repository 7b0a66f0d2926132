// How the command-line checker renders texts: JSON strings, XML texts,
// file names and numbers.
#pragma once

#include <cstdint>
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

// `text` for an XML attribute value or element content: markup characters
// as references, and what XML 1.0 cannot hold at all (control bytes other
// than tab, line feed and carriage return, U+FFFE and U+FFFF, bytes that are
// not UTF-8) as the text \xNN, so that the document stays well-formed.
std::string XmlText(std::string_view text);

// `number` in decimal digits, appended to `out`.
void AppendDecimal(std::string& out, int64_t number);

}  // namespace tarvel
