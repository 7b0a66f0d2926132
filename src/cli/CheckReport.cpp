#include "cli/CheckReport.h"

#include <charconv>
#include <cstdio>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

// "\x" and the byte's two hexadecimal digits.
void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  ((out += "\\x") += kDigits[c >> 4]) += kDigits[c & 15];
}

// U+FFFE and U+FFFF, which XML 1.0 leaves out of its characters.
bool IsXmlNonCharacter(std::string_view sequence) {
  return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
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

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8SequenceLength(text, i);
    const std::string_view sequence = text.substr(i, n);
    i += n;
    if ((c >= 0x80 && n == 1) || IsXmlNonCharacter(sequence)) {
      for (const char byte : sequence) AppendHexEscape(out, static_cast<unsigned char>(byte));
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // As references, so that an attribute value keeps them.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          AppendHexEscape(out, c);
        else
          out.append(sequence);
    }
  }
  return out;
}

void AppendDecimal(std::string& out, int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

}  // namespace tarvel
