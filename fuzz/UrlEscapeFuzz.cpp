// URL-style escaping of keys and settings values: unescaping arbitrary text
// either succeeds or raises its own error, and escaping is undone exactly.
// Also the lexical resolution of a link into a path, as the link pass does it.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "files/HHtmlFile.h"
#include "parse/TextUtils.h"

namespace {

// Every segment between the leading "/" and an ending "/" is a name: none is
// empty, "." or "..", and no "\" is left.
bool IsResolved(std::string_view path) {
  if (!path.starts_with('/') || path.find('\\') != std::string_view::npos) return false;
  path.remove_prefix(1);
  if (path.ends_with('/')) path.remove_suffix(1);
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return false;
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  return true;
}

}  // namespace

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

  // The link pass keeps one resolver for all the links of a page.
  static TLinkResolver resolver("/site/dir/");
  const std::string path = FullLinkPath("/site/dir/", text);
  Require(resolver.Resolve(text) == path, "a resolver used before resolves as a new one");
  Require(IsResolved(path), "a resolved path is rooted and holds only names");
  return 0;
}
