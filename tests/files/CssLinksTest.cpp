#include "files/CssLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel {
namespace {

TEST(CssLinksTest, FindsUrlsAndImportsOutsideCommentsAndStrings) {
  const struct {
    std::string css;
    std::vector<std::string> values;
  } cases[] = {
      {"body { background: url(img/a.png) }", {"img/a.png"}},
      {"p{background:URL( \"b c.gif\" )}", {"b c.gif"}},
      {"li{list-style:url('d.gif')}", {"d.gif"}},
      {"@import \"base.css\";\n@import url(print.css) print;", {"base.css", "print.css"}},
      {"/* url(gone.png) */ a{}", {}},
      {"a::after{content:\"url(no.png)\"}", {}},
      {"a{background:url(e.png", {"e.png"}},    // cut off at the end
      {"a{background:url(\"f.png", {"f.png"}},  // an open string
      {"/* open comment url(g.png)", {}},
      {"@import;", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> values;
    for (const TCssLink& link : CssLinks(c.css)) {
      values.emplace_back(link.Value);
      EXPECT_EQ(c.css.substr(link.Pos, link.Value.size()), link.Value) << c.css;
    }
    EXPECT_EQ(values, c.values) << c.css;
  }
}

}  // namespace
}  // namespace tarvel
