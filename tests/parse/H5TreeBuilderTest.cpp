#include "parse/H5TreeBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>
#include <string>

#include "CheckerTestSupport.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

TEST(H5TreeBuilderTest, TheStandardsDoctypeIsFoundInItsForms) {
  const struct {
    std::string text;
    bool found;
    std::string declaration;
  } cases[] = {
      {"<!DOCTYPE html><p>", true, "<!DOCTYPE html>"},
      {"<!doctype HTML>", true, "<!doctype HTML>"},
      {"\r\n  <!-- a -->\r\n<!-- b --><!DocType\r\nhtml >x", true, "<!DocType\r\nhtml >"},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", true,
       "<!DOCTYPE html SYSTEM \"about:legacy-compat\">"},
      {"<!DOCTYPE html system 'about:legacy-compat' >", true,
       "<!DOCTYPE html system 'about:legacy-compat' >"},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", false, ""},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat>", false, ""},
      {"<!DOCTYPE html SYSTEM \"about:blank\">", false, ""},
      {"<!DOCTYPE htmlx>", false, ""},
      {"<!DOCTYPEhtml>", false, ""},
      {"x<!DOCTYPE html>", false, ""},
      {"<!-- open <!DOCTYPE html>", false, ""},
      {"<html>", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const std::optional<TSourceSpan> span = FindHtml5DocType(c.text);
    ASSERT_EQ(span.has_value(), c.found) << c.text;
    if (span) {
      EXPECT_EQ(c.text.substr(span->Pos, span->Len), c.declaration);
    }
  }
}

const THElement* FindElement(const THPageCheck& check, std::string_view name) {
  for (const THElement* node : check.Parser->Nodes())
    if (node->Kind == nkElement && node->Name == name) return node;
  return nullptr;
}

std::string_view Slice(const THPageCheck& check, int32_t pos, int32_t len) {
  return SourceSlice(*check.Text, pos, len);
}

// Positions are byte offsets into the editing form, CR LF and multi-byte
// characters included, as for the pages the HTML 4 tree builder reads.
TEST(H5TreeBuilderTest, NodesAndAttributesKeepTheirSpansInTheEditingForm) {
  const std::string page =
      "<!DOCTYPE html>\r\n<title>日本</title>\r\n<p>一行目\r\n<a HREF='x.html' title=\"&amp;語\" hidden>リンク</a>"
      "<table><tr><td>c</table><svg viewBox=\"0 0 1 1\"><foreignObject/></svg>";
  const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), CheckerDataTree());
  ASSERT_EQ(check.Parser->DocTypeLabel, "HTML5");
  const THElement& a = *FindElement(check, "a");
  EXPECT_EQ(Slice(check, a.StartTagPos, a.StartTagLen), "<a HREF='x.html' title=\"&amp;語\" hidden>");
  EXPECT_EQ(Slice(check, a.EndTagPos, a.EndTagLen), "</a>");
  EXPECT_EQ(a.ContentText(), "リンク");
  ASSERT_EQ(a.AttributeCount(), 3);
  const THAttribute& href = *a.Attribute(0);
  EXPECT_EQ(href.Name, "href");
  EXPECT_EQ(Slice(check, href.NamePos, href.NameLen), "HREF");
  EXPECT_EQ(Slice(check, href.ValuePos, href.ValueLen), "'x.html'");
  EXPECT_EQ(Slice(check, href.EqualsPos, 1), "=");
  const THAttribute& title = *a.Attribute(1);
  EXPECT_EQ(title.Value, "&語");
  EXPECT_EQ(Slice(check, title.ValuePos, title.ValueLen), "\"&amp;語\"");
  EXPECT_EQ(a.Attribute(2)->Value, "");
  EXPECT_EQ(a.Attribute(2)->EqualsPos, 0);
  const THElement& p = *FindElement(check, "p");
  EXPECT_EQ(Slice(check, p.StartTagPos, p.StartTagLen), "<p>");
  EXPECT_TRUE(p.EndTagOmitted);
  const THElement& text = *p.Child(0);
  EXPECT_EQ(text.NodeText(), "一行目\r\n");
  // The parser supplies the table body; its start tag has no length.
  const THElement& tbody = *FindElement(check, "tbody");
  EXPECT_EQ(tbody.StartTagLen, 0);
  EXPECT_EQ(tbody.Parent->Name, "table");
  EXPECT_NE(FindElement(check, "foreignObject"), nullptr);  // SVG names keep their case
  EXPECT_EQ(check.Errors->Count(), 0);
}

TEST(H5TreeBuilderTest, PagesBeyondTheLimitsAreToldAndParsedLinearlyByTheHtml4Rules) {
  const THtml5Limits two = {2, 2};
  EXPECT_TRUE(WithinLimits("<div><p><li><img><br><svg><path/><path/></svg></div>", two));
  EXPECT_FALSE(WithinLimits("<div><div><div>", two));
  EXPECT_TRUE(WithinLimits("<div><script>'<div><div><div>'</script><!-- <div><div> --></div>", {1, 2}));
  EXPECT_FALSE(WithinLimits("<div title=\"</div></div>\"><div><div>", two));
  EXPECT_FALSE(WithinLimits("<div/><div/><div/>", two));  // "/>" does not close an HTML element
  EXPECT_TRUE(WithinLimits("<p a=1 b='x y'>", two));
  EXPECT_FALSE(WithinLimits("<p a=1 b c>", two));
  EXPECT_TRUE(WithinLimits("<p><b>1</b><i>2</i><a>3</a>", {2, 2, 1}));
  EXPECT_FALSE(WithinLimits("<p><b>1</p><p><i>2</p>", {2, 2, 1}));

  // Formatting elements left open in many paragraphs: each later text
  // would copy them all.
  std::string leaks = "<!DOCTYPE html>";
  for (int i = 0; i < 20000; ++i) leaks += "<p><b id=" + std::to_string(i) + ">x</p>";
  for (int i = 0; i < 20000; ++i) leaks += "<p>y";
  const THPageCheck leaking = CheckPageText(std::make_shared<const std::string>(leaks), CheckerDataTree());
  EXPECT_EQ(leaking.Errors->Defs(0).key, "html5-page-too-complex");

  std::string attributes = "<p";
  for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i);
  for (const std::string tag : {"<div>", "<b>", "<span id=x>", attributes.c_str()}) {
    std::string page = "<!DOCTYPE html><title>t</title>";
    for (int i = 0; i < (tag.size() > 100 ? 1 : 200000); ++i) page += tag;
    const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), CheckerDataTree());
    EXPECT_EQ(check.Parser->DocTypeLabel, "Unknown HTML") << tag;
    EXPECT_EQ(check.Errors->Defs(0).key, "html5-page-too-complex");
  }
  std::string page = "<!DOCTYPE html><title>t</title>";
  for (int i = 0; i < kHtml5Limits.depth - 10; ++i) page += "<div>";
  const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), CheckerDataTree());
  EXPECT_EQ(check.Parser->DocTypeLabel, "HTML5");
}

// Random pages through the library and back: every span the tree and the
// messages hand out lies in the text, and the messages stay in order.
TEST(H5TreeBuilderTest, RandomPagesKeepEverySpanInsideTheText) {
  const std::vector<std::string> pieces = {
      "<p>", "</p>", "<li>", "<ul>", "</ul>", "<td>", "<table>", "</table>", "<br/>", "<svg>",
      "</svg>", "<path/>", "<math>", "<foreignObject>", "<script>", "</script>", "<textarea>",
      "<!--", "-->", "<![CDATA[x]]>", "<a href='x' HREF=y name>", "</a>", "<b>", "</i>",
      "<form>", "</form>", "<template>", "</template>", "<select>", "<option>", "&amp;", "&notin",
      "text ", "\r\n", ">", "<", "=", "\"", "'", "/>", std::string(1, '\0'), "日本", "\xe6\x97"};
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    std::string page = "<!DOCTYPE html>";
    for (int n = static_cast<int>(rng() % 40); n > 0; --n) page += pieces[rng() % pieces.size()];
    SCOPED_TRACE(page);
    const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), CheckerDataTree());
    const auto size = static_cast<int32_t>(page.size());
    for (const THElement* node : check.Parser->Nodes()) {
      ASSERT_LE(node->TextPos + node->TextLen, size);
      ASSERT_LE(node->StartTagPos + node->StartTagLen, node->EndTagPos + (node->EndTagLen == 0));
      ASSERT_LE(node->EndTagPos + node->EndTagLen, size);
      for (const THAttribute* attribute : node->Attributes) {
        ASSERT_LE(attribute->NamePos + attribute->NameLen, size);
        ASSERT_LE(attribute->ValuePos + attribute->ValueLen, size);
      }
    }
    const THErrors& errors = *check.Errors;
    for (int32_t m = 0; m < errors.Count(); ++m) {
      ASSERT_LE(errors.Positions(m) + errors.Lengths(m), size);
      if (m > 0) {
        ASSERT_LE(errors.Positions(m - 1), errors.Positions(m));
      }
    }
  }
}

}  // namespace
}  // namespace tarvel
