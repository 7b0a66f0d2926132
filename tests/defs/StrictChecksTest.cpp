#include "defs/StrictChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

const std::string kStrict =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">)";
const std::string kXhtml =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)";

std::string Page(const std::string& docType, const std::string& body,
                 const std::string& head = "<title>t</title>") {
  const bool xhtml = docType == kXhtml;
  return docType + "\r\n<html" + (xhtml ? " xmlns=\"http://www.w3.org/1999/xhtml\"" : "") +
         "><head>" + head + "</head><body>" + body + "</body></html>";
}

// A page, the codes the default check gives it and those the strict check
// gives it.
struct StrictCase {
  const char* name;
  std::string page;
  std::vector<int32_t> byDefault;
  std::vector<int32_t> strict;
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const StrictCase kCases[] = {
    {"ImgWithAlt", Page(kStrict, R"(<p><img src="a.png" alt=""></p>)"), {}, {}},
    {"ImgWithoutAlt", Page(kStrict, R"(<p><img src="a.png"></p>)"), {}, {2651}},
    {"XhtmlImgWithoutSrcOrAlt", Page(kXhtml, R"(<p><img /></p>)"), {}, {2651, 2651}},
    {"DefinedEntities", Page(kStrict, "<p>&amp; &copy &#233; &#x41; a & b &#</p>"), {}, {}},
    {"UndefinedEntity", Page(kStrict, "<p>&squf; x</p>"), {}, {2661}},
    {"AmpersandStartingANameInAUrl",
     Page(kStrict, R"(<p><a href="a.cgi?x=1&page=2">a</a><a href="b?x=1&amp;y=2">b</a></p>)"),
     {}, {2661}},
    {"XhtmlEveryAmpersandStartsAReference",
     Page(kXhtml, "<p>a & b &amp c &amp; &apos; &#65;</p>"), {}, {1161, 1161}},
    {"HtmlHasNoApos", Page(kStrict, "<p>&apos;</p>"), {}, {2661}},
    {"ControlCharacters", Page(kStrict, "<p>a\x01" "b\xC2\x85" "c\tok</p>"), {}, {1171, 1171}},
    {"XhtmlTakesC1", Page(kXhtml, "<p>b\xC2\x85" "c\x0B" "d</p>"), {}, {1171}},
    {"ReferenceToAControlCharacter", Page(kStrict, "<p>&#150; &#x7;</p>"), {}, {1171, 1171}},
    {"IdsDifferingInCase",
     Page(kStrict, R"(<p id="Top">a</p><p id="top">b</p><p id="x">c</p>)"), {}, {2643}},
    {"XhtmlIdsKeepTheirCase",
     Page(kXhtml, R"(<p id="Top">a</p><p id="top">b</p>)"), {}, {}},
    {"CommentsInOneDeclaration", Page(kStrict, "<!-- a -- -- b --><p>x</p>"), {}, {}},
    {"DoubleHyphenInAComment", Page(kStrict, "<!-- a -- b --><p>x</p>"), {}, {1151}},
    {"NetInHead",
     Page(kStrict, "<p>x<br/>y</p>", R"(<title>t</title><meta name="a" content="b"/>)"),
     {}, {1152}},
    {"XhtmlEmptyTags", Page(kXhtml, R"(<p>x<br />y</p>)"), {}, {}},
    // Content models: order and number, "&", and start tags left out.
    {"RowsInAnImpliedBody", Page(kStrict, "<table><tr><td>1</td></tr><tr><td>2</td></tr></table>"),
     {}, {}},
    {"TableParts", Page(kStrict, "<table><caption>c</caption><thead><tr><td>h</td></tr></thead>"
                                 "<tbody><tr><td>1</td></tr></tbody></table>"), {}, {}},
    {"EmptyBody", Page(kStrict, "<table><tbody></tbody></table><ul></ul>"), {}, {2627, 2627}},
    {"XhtmlBodyMayBeEmpty", Page(kXhtml, ""), {}, {}},
    {"CaptionAfterTheRows",
     Page(kStrict, "<table><tr><td>1</td></tr><caption>c</caption></table>"), {}, {2626}},
    {"HeadWithoutTitle", Page(kStrict, "<p>x</p>", R"(<meta name="a" content="b">)"), {}, {2627}},
    {"HeadInEitherOrder", Page(kStrict, "<p>x</p>", R"(<base href="http://x/"><title>t</title>)"),
     {}, {}},
    {"TwoTitles", Page(kStrict, "<p>x</p>", "<title>t</title><title>u</title>"), {}, {2626}},
    // False errors of the default check that the strict check does not make.
    {"MinimizedEnumerationValue",
     Page(kStrict, "<table border><tr><td>1</td></tr></table><p><img src=a alt=b ismap width></p>"),
     {2415, 2415}, {2415}},
    {"XhtmlEmptyElementTagOnAnyElement", Page(kXhtml, "<p />"), {2322}, {}},
    {"XhtmlInsInADivByTheXhtmlDtd", Page(kXhtml, "<div><ins>x</ins></div>"), {2621}, {}},
    {"StylesheetInstructionInTheProlog",
     "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet href=\"a.css\" type=\"text/css\"?>\r\n" +
         Page(kXhtml, "<p>x</p>"),
     {2509}, {}},
    {"MarkedSectionsAndAnEmptyComment",
     Page(kStrict, "<p>x<![ IGNORE [ <blink> ]]><![cdata[ <b> ]]><![ RCDATA[&amp;]]><!></p>"),
     {1211, 1001, 1211, 2601, 1002, 1001, 1002, 1001, 1002, 1302, 1302}, {}},
    // INCLUDE and TEMP sections are parsed as their content; IGNORE wins over
    // the other keywords and holds nested sections; a list with a parameter
    // entity is not read.
    {"IncludedAndTempSections",
     Page(kStrict, "<![ INCLUDE [<p>a</p>]]><![temp[ <p>b</p> ]]><![ [<p>c]]>d</p>"),
     {1001, 2621, 2621, 1002, 2621, 1001, 2621, 1002, 2621, 1001, 1002}, {}},
    {"IncludedContentIsChecked", Page(kStrict, "<![ Include [<p><img src=a>]]></p>"), {1001, 2621, 1002},
     {2651}},
    {"IncludeSectionNotClosed", Page(kStrict, "<![ INCLUDE [<p>x</p>"), {1001, 2621}, {1142}},
    {"IgnoreOverridesInclude", Page(kStrict, "<p>x<![ INCLUDE IGNORE [ <blink> ]]></p>"),
     {1211, 1001, 1211, 2601, 1002, 1302, 1302}, {}},
    {"KeywordListWithAParameterEntity", Page(kStrict, "<p><![ %x; [ y ]]></p>"), {1001, 1002},
     {1001, 1002}},
    {"NestedIgnoredSections",
     Page(kStrict, "<p>x<![ IGNORE [ a <![ INCLUDE [ <blink> ]]> b <![[]]> ]]>y</p>"),
     {1211, 1001, 1001, 1211, 2601, 1002, 1001, 1002, 1002, 1302, 1302}, {}},
    {"NestedIgnoredSectionNotClosed", Page(kStrict, "<p>x<![ IGNORE [ <![ a ]]></p>"), {1001, 1001, 1002},
     {1141}},
    // XML reads script and style content for references too, outside
    // comments and CDATA sections.
    {"XhtmlAmpersandsInScriptAndStyle",
     Page(kXhtml, R"(<script type="text/javascript">if (a && b) x("&lt;");</script>)",
          R"(<title>t</title><style type="text/css">p { content: "&squf;" }</style>)"),
     {}, {2661, 1161, 1161}},
    {"XhtmlScriptInACDataSectionOrComment",
     Page(kXhtml, "<script type=\"text/javascript\">//<![CDATA[\r\nif (a && b) x();\r\n//]]></script>",
          R"(<title>t</title><style type="text/css"><!-- p { content: "&" } --></style>)"),
     {}, {}},
    {"HtmlScriptIsCData",
     Page(kStrict, R"(<script type="text/javascript">if (a && b) x("&squf;");</script>)"), {}, {}},
    {"HeadAndBodyStartTagsLeftOut", kStrict + "\r\n<html><title>t</title><p>x</p></html>",
     {2621, 2621}, {}},
    {"XhtmlAttributesByTheXhtmlDtd",
     Page(kXhtml, R"(<p><bdo dir="ltr" onclick="x();">x</bdo></p>)", R"(<title id="t">t</title>)"),
     {2611, 2611}, {}},
    {"XhtmlRowsDirectlyInATable", Page(kXhtml, "<table><tr><td>1</td></tr></table>"), {}, {}},
};
// clang-format on

class StrictChecksTest : public testing::TestWithParam<StrictCase> {};

std::vector<int32_t> Codes(const std::string& page, bool strict) {
  static const std::unique_ptr<TDataNode> tree = [] {
    std::unique_ptr<TDataNode> settings = InitSettingsTree();
    settings->SetText(TextResourceCheckers());
    return settings;
  }();
  tree->WriteBool(SettingTreePath(TSettingId::ChkStrict), strict);
  const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), *tree);
  std::vector<int32_t> codes;
  for (int32_t i = 0; i < check.Errors->Count(); ++i) codes.push_back(check.Errors->Codes(i));
  return codes;
}

TEST_P(StrictChecksTest, AddsItsMessagesToTheDefaultCheckOnly) {
  const StrictCase& c = GetParam();
  EXPECT_EQ(Codes(c.page, false), c.byDefault) << "default";
  EXPECT_EQ(Codes(c.page, true), c.strict) << "strict";
}

INSTANTIATE_TEST_SUITE_P(StrictChecks, StrictChecksTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Deeply nested sections cost one pass: each "<![" is met once.
TEST(StrictChecksSectionsTest, DeepNestingIsOnePass) {
  std::string ignored, included;
  for (int i = 0; i < (1 << 17); ++i) {
    ignored += "<![ IGNORE [";
    included += "<![ INCLUDE [";
  }
  EXPECT_EQ(Codes(Page(kStrict, "<p>x" + ignored + "</p>"), true), (std::vector<int32_t>{1141}));
  EXPECT_EQ(Codes(Page(kStrict, included + "<p>x</p>"), true), (std::vector<int32_t>{1142}));
}

}  // namespace
}  // namespace tarvel
