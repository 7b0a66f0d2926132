// URL-style escaping of keys and settings values: unescaping arbitrary text
// either succeeds or raises its own error, and escaping is undone exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "parse/TextUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  const std::string_view text = AsText(data, size);
  try {
    const std::string unescaped = URLUnescape(text);
    Require(unescaped.size() <= text.size(), "unescaping never lengthens");
  } catch (const EURLUnescapeError&) {
  }
  const std::string escaped = URLEscape(text);
  Require(escaped.find_first_not_of("+%-_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "abcdefghijklmnopqrstuvwxyz") == std::string::npos,
          "escaped text holds only letters, digits and - _ + %");
  Require(URLUnescape(escaped) == text, "unescaping undoes escaping");
  return 0;
}
