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
        RuleCase{"NumbersAndBooleans", "<ol start=-1 reversed><li value=3>x</ol><progress value=0.5 max=1e1></progress><input type=checkbox checked=CHECKED>", {}}));

INSTANTIATE_TEST_SUITE_P(
    Invalid, H5RuleTest,
    testing::Values(
        RuleCase{"ImageWithoutAlt", "<img src=a.png>", {{"required-attribute-missing", "<img src=a.png>"}}},
        RuleCase{"ImageWithEmptySource", "<img src=\"\" alt=x>", {{"invalid-attribute-value", "\"\""}}},
        RuleCase{"ObsoleteElements", "<center>x</center><font>y</font>",
                 {{"obsolete-element", "<center>"}, {"obsolete-element", "<font>"}}},
        RuleCase{"ObsoleteAttributesAreWarnings", "<table border=1><tr><td>x</table><a href=a name=n>a</a>",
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

// Rules between an element's attributes, its parent and its ancestors.
INSTANTIATE_TEST_SUITE_P(
    Conditions, H5RuleTest,
    testing::Values(
        RuleCase{"LinkAttributesWithHref", "<a href=a target=_blank rel=next>x</a>", {}},
        RuleCase{"LinkAttributesWithoutHref", "<a target=_blank>x</a><a rel=next>y</a>",
                 {{"attribute-only-when", "target"}, {"attribute-only-when", "rel"}}},
        RuleCase{"AreaInMapWithCoordsForItsShape",
                 "<map name=m><area shape=circle coords=5,5,3 alt=x href=a><area alt=y href=b>"
                 "<area shape=poly coords=1,2,3,4,5,6 alt=z href=c></map>",
                 {}},
        RuleCase{"AreaOutsideMap", "<p><area alt=x href=a></p>", {{"required-ancestor-missing", "<area alt=x href=a>"}}},
        RuleCase{"AreaShapeAndCoords",
                 "<map name=m><area shape=rect alt=x href=a><area shape=poly coords=1,2,3,4,5 alt=x href=b>"
                 "<area shape=default coords=1,2,3 alt=x href=c><area alt=x></map>",
                 {{"required-attribute-missing", "<area shape=rect alt=x href=a>"},
                  {"invalid-attribute-value", "1,2,3,4,5"},
                  {"attribute-only-when", "coords"},
                  {"attribute-only-when", "alt"}}},
        RuleCase{"ImageMapInsideLinkOrTemplate",
                 "<a href=a><span><img src=a.png alt=x ismap></span></a><template><img src=b.png alt=y ismap></template>",
                 {}},
        RuleCase{"ImageMapOutsideLink", "<a><img src=a.png alt=x ismap></a>",
                 {{"required-ancestor-missing", "<img src=a.png alt=x ismap>"}}},
        RuleCase{"InputAttributesOfTheirType",
                 "<input type=checkbox checked required><input type=image src=a.png alt=x width=3>"
                 "<input type=NUMBER min=1 max=9 step=2 placeholder=3><input type=file accept=.png multiple>",
                 {}},
        RuleCase{"InputAttributesOfAnotherType",
                 "<input checked><input type=checkbox readonly><input max=9><input type=image src=a.png>",
                 {{"attribute-only-when", "checked"},
                  {"attribute-only-when", "readonly"},
                  {"attribute-only-when", "max"},
                  {"required-attribute-missing", "<input type=image src=a.png>"}}},
        RuleCase{"ValueOnlyInOrderedListsSourceByItsParent",
                 "<ul><li value=2>x</ul><picture><source src=a.png srcset=a.png><img src=a.png alt=x></picture>"
                 "<video controls><source width=3></video>",
                 {{"attribute-only-when", "value"},
                  {"attribute-only-when", "src"},
                  {"required-attribute-missing", "<source width=3>"},
                  {"attribute-only-when", "width"}}},
        RuleCase{"ColumnGroupWithSpanHoldsNoColumns",
                 "<table><colgroup span=2><col></colgroup><tr><td>a<td>b</table>",
                 {{"child-not-allowed", "<col>"}}},
        RuleCase{"GaugesInRange", "<meter value=5 min=0 max=10 low=2 high=8 optimum=5>x</meter><progress value=1></progress>", {}},
        RuleCase{"GaugesOutOfRange", "<meter value=1.5>x</meter><meter value=5 max=10 low=8 high=2>y</meter><progress max=0></progress>",
                 {{"values-out-of-order", "<meter value=1.5>"},
                  {"values-out-of-order", "<meter value=5 max=10 low=8 high=2>"},
                  {"values-out-of-order", "<progress max=0>"}}},
        RuleCase{"InlineScriptWithFetchAttributes", "<script async>x</script><script defer src=a.js></script><script type=module async>y</script>",
                 {{"attribute-only-when", "async"}}}));

// The text of time, of an import map and of a script with src.
INSTANTIATE_TEST_SUITE_P(
    TextFormats, H5RuleTest,
    testing::Values(
        RuleCase{"TimesAndScripts",
                 "<time>2020-02-29</time><time> 1h 30m </time><time datetime=2020-W53>w</time>"
                 "<time><b>any</b></time><ins datetime=2020-01-02T10:00+09:00>i</ins>"
                 "<script type=importmap>{\"imports\": {\"a\": \"./a.js\"}}</script>"
                 "<script src=a.js>// note\n/* more */</script>",
                 {}},
        RuleCase{"TimeTextNotADate", "<time>tomorrow</time>", {{"text-format-invalid", "tomorrow"}}},
        RuleCase{"DatetimeOutOfRange", "<time datetime=2019-02-29>x</time><del datetime=12:00>y</del>",
                 {{"invalid-attribute-value", "2019-02-29"}, {"invalid-attribute-value", "12:00"}}},
        RuleCase{"ImportMapNotJson", "<script type=importmap>{imports: 1}</script>",
                 {{"text-format-invalid", "{imports: 1}"}}},
        RuleCase{"CodeInScriptWithSource", "<script src=a.js>run()</script>", {{"text-format-invalid", "run()"}}}));

// Rules over an element's children as a whole.
INSTANTIATE_TEST_SUITE_P(
    Structure, H5RuleTest,
    testing::Values(
        RuleCase{"PlaceholderOptions",
                 "<select required><option value=\"\">--<option>a</select><select required><option> </option></select>"
                 "<select required size=2><option>a<option>b</select><select required multiple><option>a</select>",
                 {}},
        RuleCase{"RequiredSelectWithoutPlaceholder",
                 "<select required><option>a</select><select required><optgroup label=g><option value=\"\">x</optgroup></select>"
                 "<select required></select>",
                 {{"placeholder-option-missing", "<option>"},
                  {"placeholder-option-missing", "<option value=\"\">"},
                  {"placeholder-option-missing", "<select required>"}}},
        RuleCase{"RubyParentheses", "<ruby>x<rp>(</rp><rt>y</rt><rt>z</rt><rp>)</rp></ruby><ruby>a<rt>b</rt></ruby>", {}},
        RuleCase{"RubyParenthesisUnpaired", "<ruby>x<rp>(</rp><rt>y</rt></ruby><ruby>a<rt>b</rt><rp>)</rp></ruby>",
                 {{"required-child-missing", "<ruby>"}, {"required-child-missing", "<ruby>"}}},
        RuleCase{"DefinitionGroups", "<dl><dt>a<dt>b<dd>c<dd>d</dl><dl><div><dt>e<dd>f</div></dl><dl></dl>", {}},
        RuleCase{"DefinitionGroupsIncomplete", "<dl><dt>a<dd>b<dt>c</dl><dl><dd>d</dl><dl><div><dt>e</div></dl>",
                 {{"required-child-missing", "<dl>"},
                  {"required-child-missing", "<dd>"},
                  {"required-child-missing", "<div>"}}},
        RuleCase{"TableSpans",
                 "<table><tr><td rowspan=2>a<td colspan=2>b<tr><td>c<td>d</table>"
                 "<table><tr><td rowspan=0>a<td>b<tr><td>c</table><table><tr><td>a<td>b<tr><td>c</table>",
                 {}},
        RuleCase{"TableModelErrors",
                 "<table><tr><td colspan=3>a</table>"
                 "<table><tr><td>a<td rowspan=2>b<tr><td colspan=2>c</table>"
                 "<table><thead><tr><th rowspan=3>h</thead><tr><td>x<tr></table>",
                 {{"table-column-empty", "<table>"},
                  {"table-cells-overlap", "<td colspan=2>"},
                  {"table-row-empty", "<th rowspan=3>"},
                  {"table-row-empty", "<tr>"}}}));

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
