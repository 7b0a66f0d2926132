#include "defs/H5Checker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CheckerTestSupport.h"
#include "defs/ProgramSettings.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

const std::string kHead =
    "<!DOCTYPE html>\r\n<html lang=ja><head><meta charset=utf-8><title>t</title></head><body>\r\n";

std::string Page(const std::string& body) { return kHead + body + "\r\n</body></html>\r\n"; }

// A message as a reader checks it: its key and the text it selects.
using Found = std::pair<std::string, std::string>;

THPageCheck Check(const std::string& page, const TDataNode& tree = CheckerDataTree()) {
  return CheckPageText(std::make_shared<const std::string>(page), tree);
}

std::vector<Found> Messages(const THPageCheck& check) {
  std::vector<Found> found;
  const THErrors& errors = *check.Errors;
  for (int32_t i = 0; i < errors.Count(); ++i)
    found.emplace_back(std::string(errors.Defs(i).key),
                       std::string(SourceSlice(*check.Text, errors.Positions(i), errors.Lengths(i))));
  return found;
}

struct RuleCase {
  const char* name;
  std::string body;
  std::vector<Found> expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class H5RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(H5RuleTest, MinimalPageGetsExactlyItsMessages) {
  const RuleCase& c = GetParam();
  const THPageCheck check = Check(Page(c.body));
  EXPECT_EQ(check.Parser->DocTypeLabel, "HTML5");
  EXPECT_EQ(Messages(check), c.expected) << c.body;
}

// Pages that the HTML standard allows, most of which the HTML 4 rules refuse.
INSTANTIATE_TEST_SUITE_P(
    Valid, H5RuleTest,
    testing::Values(
        RuleCase{"OptionalEndTags", "<section><h1>x</h1><p>a<p>b</section><ul><li>a<li>b</ul>", {}},
        RuleCase{"ParagraphClosedByDiv", "<p>a<div>b</div>", {}},
        RuleCase{"VoidElementsWithSlash", "<p>a<br/>b<img src=a.png alt=\"\"/></p>", {}},
        RuleCase{"NewElements", "<main><article><time datetime=2020-01-01>x</time><mark>m</mark></article></main>", {}},
        RuleCase{"DefinitionListGroups", "<dl><dt>a<dd>b</dd><div><dt>c<dd>d</div></dl>", {}},
        RuleCase{"ImpliedTableBody", "<table><caption>c</caption><tr><th scope=col>a<td>b</table>", {}},
        RuleCase{"ForeignContent", "<svg viewBox=\"0 0 1 1\"><circle r=\"1\"/><foreignObject><p>x</p></foreignObject></svg><math><mi>x</mi></math>", {}},
        RuleCase{"FormControls", "<form action=s><input type=email required><button type=button>x</button><select><option>a</select></form>", {}},
        RuleCase{"TransparentLink", "<a href=\"#x\"><span id=x>t</span></a><p><a href=\"#x\">in p</a></p>", {}},
        RuleCase{"CustomElementAndPrefixedAttributes", "<my-widget foo=bar>x</my-widget><div data-x=1 aria-label=y onclick=\"f()\">z</div>", {}},
        RuleCase{"Media", "<video controls poster=p.jpg><source src=v.mp4 type=video/mp4><track src=t.vtt></video>", {}},
        RuleCase{"RawAndEscapableRawText", "<script>if (a < b && c) {} '</p>'</script><textarea></p></textarea>", {}},
        RuleCase{"CharacterReferences", "<p>&copy; &amp; &notin; &#x41;</p>", {}},
        RuleCase{"TemplateFragments", "<template><li>x</li></template><template><tr><td>y</td></tr></template>", {}},
        RuleCase{"ImageCaptionedInsteadOfAlt", "<figure><img src=a.png><figcaption>c</figcaption></figure>", {}},
        RuleCase{"NumbersAndBooleans", "<ol start=-1 reversed><li value=3>x</ol><progress value=0.5 max=1e1></progress><input checked=CHECKED>", {}}));

INSTANTIATE_TEST_SUITE_P(
    Invalid, H5RuleTest,
    testing::Values(
        RuleCase{"ImageWithoutAlt", "<img src=a.png>", {{"required-attribute-missing", "<img src=a.png>"}}},
        RuleCase{"ImageWithEmptySource", "<img src=\"\" alt=x>", {{"invalid-attribute-value", "\"\""}}},
        RuleCase{"ObsoleteElements", "<center>x</center><font>y</font>",
                 {{"obsolete-element", "<center>"}, {"obsolete-element", "<font>"}}},
        RuleCase{"ObsoleteAttributesAreWarnings", "<table border=1><tr><td>x</table><a name=n>a</a>",
                 {{"obsolete-attribute", "border"}, {"obsolete-attribute", "name"}}},
        RuleCase{"DivInsideParagraph", "<p><div>x</div></p>", {{"start-tag-missing", "</p>"}}},
        RuleCase{"ItemOutsideList", "<li>x</li>", {{"element-not-allowed-here", "<li>"}}},
        RuleCase{"ButtonInsideLink", "<a href=a><button>x</button></a>", {{"excluded-descendant", "<button>"}}},
        RuleCase{"UnknownInputType", "<input type=foo>", {{"invalid-attribute-value", "foo"}}},
        RuleCase{"BadBoolean", "<input disabled=no>", {{"invalid-attribute-value", "no"}}},
        RuleCase{"SpaceInUrl", "<a href=\"a b.html\">x</a>", {{"invalid-attribute-value", "\"a b.html\""}}},
        RuleCase{"DuplicateAttribute", "<div id=a ID=b>x</div>", {{"duplicate-attribute", "ID"}}},
        RuleCase{"SelfClosingNonVoid", "<span/>x", {{"self-closing-non-void", "<span/>"}}},
        RuleCase{"EndTagMissing", "<div>x", {{"end-tag-missing", "<div>"}}},
        RuleCase{"StrayEndTag", "x</span>y", {{"start-tag-missing", "</span>"}}},
        RuleCase{"UnknownElementAndAttribute", "<foo>x</foo><div bar=1>y</div>",
                 {{"undefined-element", "<foo>"}, {"undefined-attribute", "bar"}}},
        RuleCase{"TextInList", "<ul>text<li>x</ul>", {{"text-not-allowed", "text"}}},
        RuleCase{"BlockInPhrasing", "<span><div>x</div></span>", {{"child-not-allowed", "<div>"}}},
        RuleCase{"BlockInTransparentInPhrasing", "<span><a href=a><div>x</div></a></span>",
                 {{"child-not-allowed", "<div>"}}},
        RuleCase{"IgnoredStartTag", "<div><col>x</div>", {{"start-tag-ignored", "<col>"}}},
        RuleCase{"TermInDivOutsideList", "<div><dt>a</dt></div>", {{"element-not-allowed-here", "<dt>"}}},
        RuleCase{"DetailsWithoutSummary", "<details>x</details>", {{"required-child-missing", "<details>"}}},
        RuleCase{"BadCharacterReferences", "<p title=\"&bogus; a&copy=1\">&notanentity; &amp &copy;x &ampx</p>",
                 {{"unknown-character-reference", "&bogus;"},
                  {"unknown-character-reference", "&notanentity;"},
                  {"character-reference-without-semicolon", "&amp"},
                  {"character-reference-without-semicolon", "&amp"}}},
        RuleCase{"MetadataInBody", "<title>x</title>", {{"child-not-allowed", "<title>"}}},
        RuleCase{"MisnestedFormatting", "<b><i>x</b>y</i>",
                 {{"end-tag-missing", "<i>"}}}));

TEST(H5CheckerTest, HeadWithoutTitleIsReportedWhereTheHeadBegins) {
  const THPageCheck check = Check("<!DOCTYPE html>\r\n<p>x");
  ASSERT_EQ(check.Errors->Count(), 1);
  EXPECT_EQ(check.Errors->Defs(0).key, "required-child-missing");
  EXPECT_EQ(check.Errors->Messages(0), "HTML5 : <head>要素には<title>要素が必要です");
  EXPECT_EQ(check.Errors->Positions(0), 17);  // the head starts with the p, both implied
}

TEST(H5CheckerTest, EveryUrlAttributeGoesToTheLinkCheckAndIdsAndLinkNamesAreAnchors) {
  const std::string page =
      "<!DOCTYPE html><html manifest=m.appcache><head><title> A &amp;  B </title>"
      "<link rel=stylesheet href=s.css><link rel=preload as=image imagesrcset=\"p1.png 1x, p2.png 2x\">"
      "<script src=j.js></script><base href=./></head><body>"
      "<a href=\"a.html#top\" ping=\"p1 p2\">a</a><img src=i.png srcset=\"i2.png 2x,i3.png 3x\" alt=i usemap=#m>"
      "<iframe src=f.html></iframe><embed src=e.swf><object data=o.svg></object>"
      "<video src=v.mp4 poster=v.jpg><source src=s.webm></video><audio src=a.ogg></audio>"
      "<track src=t.vtt>"
      "<form action=go.cgi><button formaction=alt.cgi>b</button><input type=image src=in.png alt=x></form>"
      "<blockquote cite=q.html>q</blockquote><ins cite=i.html>i</ins>"
      "<svg><image href=svg.png /><a xlink:href=x.html>x</a></svg>"
      "<p id=para><a name=old>n</a></p><map name=m></map></body></html>";
  const THPageCheck check = Check(page);
  std::vector<std::string> links;
  for (const THLink& link : check.Results.Links) links.push_back(link.Value);
  const std::vector<std::string> expected = {
      "m.appcache", "s.css",   "p1.png",  "p2.png",  "j.js",   "./",     "a.html#top", "p1",
      "p2",         "i.png",   "i2.png",  "i3.png",  "#m",     "f.html", "e.swf",      "o.svg",
      "v.mp4",
      "v.jpg",      "s.webm",  "a.ogg",   "t.vtt",   "go.cgi", "alt.cgi", "in.png",    "q.html",
      "i.html",     "svg.png", "x.html"};
  EXPECT_EQ(links, expected);
  std::vector<std::string> anchors;
  for (const THNamedElement& anchor : check.Results.Anchors) anchors.push_back(anchor.Value);
  EXPECT_EQ(anchors, (std::vector<std::string>{"para", "old", "m"}));
  EXPECT_EQ(check.Results.Title, "A &amp; B");
}

TEST(H5CheckerTest, WithTheSettingOffTheDoctypeIsUnknownHtmlAsBefore) {
  for (const std::string on : {"True", "False"}) {
    auto settings = InitSettingsTree();
    settings->WriteValue(SettingTreePath(TSettingId::CheckHtml5), on);
    settings->SetText(TextResourceCheckers());
    const THPageCheck check = Check("<!DOCTYPE html><title>t</title><section>x</section>", *settings);
    if (on == "True") {
      EXPECT_EQ(check.Parser->DocTypeLabel, "HTML5");
      EXPECT_EQ(check.Errors->Count(), 0);
    } else {
      EXPECT_EQ(check.Parser->DocTypeLabel, "Unknown HTML");
      ASSERT_GE(check.Errors->Count(), 1);
      EXPECT_EQ(check.Errors->Codes(0), 3124);
    }
  }
}

}  // namespace
}  // namespace tarvel
