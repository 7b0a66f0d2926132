#include "cli/CheckReport.h"

#include <cstdio>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

// "\x" and the byte's two hexadecimal digits.
void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  ((out += "\\x") += kDigits[c >> 4]) += kDigits[c & 15];
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7F)
      AppendHexEscape(out, c);
    else
      out += byte;
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8SequenceLength(text, i);
    if (c >= 0x80 && n == 1) {
      AppendHexEscape(out += '\\', c);  // not UTF-8
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace tarvel
