#include "parse/H5FastTree.h"

#include <gtest/gtest.h>

#include <string>

#include "H5TreeDump.h"

namespace tarvel {
namespace {

// Pages the fast tree builder takes give the library's tree, spans and
// messages exactly; the others it leaves to the library.
TEST(H5FastTreeTest, TakesEverydayPagesAndMatchesTheLibrary) {
  const struct {
    std::string body;
    bool handled;
  } cases[] = {
      // Optional tags left out, blanks around the head, CR LF.
      {"<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n<title>t &amp; u</title>\r\n"
       "</head>\r\n<body>\r\n<p>a<p>b\r\n<ul><li>1<li>2</ul>\r\n</body>\r\n</html>\r\n",
       true},
      {"<title>x</title><p>no html, head or body tags", true},
      // After the head a second head end tag is ignored: the blanks run on.
      {"<html>\r\n</head>\r\n</head>x", true},
      {"\n<!-- before --><p>x</p>\n</body>\n<!-- after body -->\n</html>\n<!-- after html -->\n", true},
      // Tables with their implied and omitted tags.
      {"<table><caption>c</caption><thead><tr><th>a<th>b</thead>\n<tr><td>1<td>2\n<tr><td>3</td>"
       "</tr></table>",
       true},
      {"<table><tr><td><table><tr><td>nested</table></td></tr></table>", true},
      {"<table>\n<colgroup><col span=2>\n<col></colgroup><col><thead><tr><th>a</table>", true},
      {"<table><caption>c<col><tr><td>x<colgroup></table>", true},
      // Forms: select, textarea (its first line break dropped), a p the form
      // end tag leaves.
      {"<form action=\"/s\"><p><select name=s><option>1<option>2</select>"
       "<textarea>\r\nt</textarea></form><p>after",
       true},
      // Formatting elements: an unclosed one copied into the next paragraph,
      // a misnested pair, the Noah's Ark clause.
      {"<p>a<b>b</p><p>c</p>", true},
      {"<p><b><i>x</b></i>y</p>", true},
      {"<p><b><b><b><b>x</b></b></b></b>", true},
      {"<pre>\n\nkeeps the second line break</pre><listing>\r\nx</listing>", true},
      // Raw text, void elements, self-closing slashes, stray end tags.
      {"<script>if (a < b) document.write(\"<p>\")</script><style>p{}</style>"
       "<iframe src=x></iframe><br/><img src=\"a&#169;&lt;b\" alt=\"\"><div/>x</span></div>",
       true},
      {"<p title=unquoted class = \"spaced\" hidden id='one'>&copy &nosuch; &amp;</p>", true},
      {"<p id=one id=two\tclass=x>", false},
      {"<img src=a&lt;b>", false},
      {"<h1>a</h1><h2>b<h3>c</h3>", false},
      // Outside the subset: foreign content, templates, foster parenting, the
      // adoption agency with a furthest block, unknown elements, references
      // the subset does not decode, comments and tags with parse errors.
      {"<svg><rect/></svg>", false},
      {"<template><p>x</template>", false},
      {"<table>text</table>", false},
      {"<b><p>x</b>y</p>", false},
      {"<my-element>x</my-element>", false},
      {"<a href=\"?x=1&lang=ja\">x</a>", false},
      {"<p>a</p></p>", false},
      {"<!--->", false},
      {"<p a=\"1\"b=\"2\">", false},
      {"<script><!--<script></script>--></script>", false},
      // Bytes that are no UTF-8 in text keep their spans.
      {"<p>\xff</p>\xe3<b>x\xe3\x81</b>", true},
      {"<p title=\"a\x01b\">", false},
      {"<p title=\"a\xe3\x81\">", false},
      // A line break right after pre may be a reference, which the library
      // drops too.
      {"<pre>&#XA", false},
      {"<pre>&#10;x</pre><pre>\n&#10;y</pre>", false},
      {"<pre>\n&amp;</pre>", true},
  };
  for (const auto& c : cases) {
    const std::string page = "<!DOCTYPE html>" + c.body;
    const TH5Build fast = BuildH5Tree(page, false);
    EXPECT_EQ(fast.Handled, c.handled) << c.body;
    if (fast.Handled) {
      EXPECT_EQ(fast.Dump, BuildH5Tree(page, true).Dump) << c.body;
    }
  }
}

// A page it gives up on leaves the root as it found it, for the library.
TEST(H5FastTreeTest, GivingUpLeavesTheRootEmpty) {
  const std::string page = "<!DOCTYPE html><p><b>x<p>y</b><svg></svg>";
  THElement root(std::make_shared<const std::string>(page), nkRoot);
  THErrors errors;
  std::vector<THElement*, TBlockAllocator<THElement*>> nodes;
  EXPECT_FALSE(BuildHtml5TreeFast(page, *FindHtml5DocType(page), root, errors, nodes, {}));
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(errors.Count(), 0);
}

}  // namespace
}  // namespace tarvel
