#include "files/CssLinks.h"

#include <algorithm>
#include <string>

#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr std::string_view kCssBlanks = " \t\r\n\f";

size_t SkipBlanks(std::string_view css, size_t at) {
  const size_t next = css.find_first_not_of(kCssBlanks, at);
  return next == std::string_view::npos ? css.size() : next;
}

// The quoted string starting at `at` (a quote); its end is past the closing
// quote, or at the end of the line or text when it is not closed.
TCssLink QuotedAt(std::string_view css, size_t at, size_t& end) {
  const char quote = css[at];
  size_t close = css.find_first_of(std::string{quote, '\n'}, at + 1);
  if (close == std::string_view::npos) close = css.size();
  end = close < css.size() && css[close] == quote ? close + 1 : close;
  return {css.substr(at + 1, close - at - 1), at + 1};
}

// The argument of the url( whose "(" is at `open`.
TCssLink UrlAt(std::string_view css, size_t open, size_t& end) {
  const size_t start = SkipBlanks(css, open + 1);
  if (start < css.size() && (css[start] == '"' || css[start] == '\'')) {
    TCssLink link = QuotedAt(css, start, end);
    const size_t close = css.find(')', end);
    end = close == std::string_view::npos ? css.size() : close + 1;
    return link;
  }
  size_t close = css.find(')', start);
  if (close == std::string_view::npos) close = css.size();
  end = close < css.size() ? close + 1 : close;
  size_t last = close;
  while (last > start && kCssBlanks.find(css[last - 1]) != std::string_view::npos) --last;
  return {css.substr(start, last - start), start};
}

bool WordAt(std::string_view css, size_t at, std::string_view word) {
  return css.size() - at >= word.size() && LowerAsciiText(css.substr(at, word.size())) == word;
}

}  // namespace

std::vector<TCssLink> CssLinks(std::string_view css) {
  std::vector<TCssLink> links;
  for (size_t at = 0; at < css.size();) {
    const char c = css[at];
    size_t end = at + 1;
    if (c == '/' && at + 1 < css.size() && css[at + 1] == '*') {
      const size_t close = css.find("*/", at + 2);
      end = close == std::string_view::npos ? css.size() : close + 2;
    } else if (c == '"' || c == '\'') {
      QuotedAt(css, at, end);  // a string that is no address
    } else if ((c == 'u' || c == 'U') && WordAt(css, at, "url(")) {
      links.push_back(UrlAt(css, at + 3, end));
    } else if (c == '@' && WordAt(css, at, "@import")) {
      const size_t start = SkipBlanks(css, at + 7);
      end = start;
      if (start < css.size() && (css[start] == '"' || css[start] == '\''))
        links.push_back(QuotedAt(css, start, end));
    }
    at = std::max(end, at + 1);
  }
  return links;
}

}  // namespace tarvel
