#include "parse/HTMLParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>


#include "CheckerTestSupport.h"

namespace tarvel {
namespace {

// One message as a plain value. The defaulted comparison covers the four fields, so comparing two
// vectors of these also checks the order and number of messages.
struct Msg {
  int32_t code;
  int32_t position;
  int32_t length;
  std::string text;
  bool operator==(const Msg&) const = default;
};

// GoogleTest finds this function by argument type and uses it to show a readable value when a
// comparison fails.
void PrintTo(const Msg& m, std::ostream* os) {
  *os << "{" << m.code << " @" << m.position << " len " << m.length << " \"" << m.text << "\"}";
}

// The program's data tree: default settings and the checker definitions.

// The element structure in one line: "ul(li(#) li(#))", where # is text,
// ! an invalid string, ~ raw script text and other leaves their kind number.
std::string Structure(const THElement& node) {
  // Calls itself once per level, so it suits the short pages of the table and is not used on the
  // page nested a million deep.
  std::string out;
  for (int32_t i = 0; i < node.ChildCount(); ++i) {
    const THElement& child = *node.Child(i);
    if (!out.empty()) out += ' ';
    switch (child.Kind) {
      case nkElement:
        out += child.Name;
        // Parentheses appear only when there are children: "<p></p>" gives "p", while "<p>x</p>"
        // gives "p(#)".
        if (child.ChildCount() > 0) out += "(" + Structure(child) + ")";
        break;
      case nkText: out += '#'; break;
      case nkInvalid: out += '!'; break;
      case nkScript: out += '~'; break;
      // In the table, 4 comes from a comment, 5 from a DOCTYPE declaration and 6 from an XML
      // declaration.
      default: out += std::to_string(child.Kind); break;
    }
  }
  return out;
}

// The parser is given a pointer to the root and a reference to errors. It is declared last, so it
// is destroyed before both of them; keep that order.
struct Parsed {
  std::shared_ptr<const std::string> text;
  std::unique_ptr<THElement> root;
  THErrors errors;
  std::unique_ptr<THParser> parser;

  std::vector<Msg> Messages() const {
    std::vector<Msg> messages;
    for (int32_t i = 0; i < errors.Count(); ++i)
      messages.push_back(
          {errors.Codes(i), errors.Positions(i), errors.Lengths(i), errors.Messages(i)});
    return messages;
  }
  THElement* Element(const std::string& name, int nth = 0) const {
    // nth counts from 0 and goes down only on a node whose kind and name both match, because &&
    // stops earlier otherwise. Element("p", 1) is thus the second p. With too few matches the
    // result is null.
    for (THElement* node : parser->Nodes())
      if (node->Kind == nkElement && node->Name == name && nth-- == 0) return node;
    return nullptr;
  }
};

std::unique_ptr<Parsed> Parse(const std::string& page, const TDataNode& tree = CheckerDataTree(),
                              THDocTypeLabels* labels = nullptr,
                              const THParserOptions& options = {}) {
  auto parsed = std::make_unique<Parsed>();
  parsed->text = std::make_shared<const std::string>(page);
  parsed->root = std::make_unique<THElement>(parsed->text, nkRoot);
  parsed->parser = std::make_unique<THParser>(parsed->text, parsed->root.get(), options,
                                              parsed->errors, tree, labels);
  parsed->parser->Parse();
  return parsed;
}

// The lengths of these strings are built into the expected positions: 90 bytes here, 109 for
// kXhtmlStrict and 21 for kXmlDecl. They must also stay above kCases, which copies them while it
// is initialised; within a file that happens from top to bottom.
const std::string kStrict =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">)";
const std::string kXhtmlStrict =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)";
const std::string kXmlDecl = R"(<?xml version="1.0"?>)";

// The fields from label on are the expected results. An empty label differs from "Nothing": a page
// opening with a start tag gets "Nothing", while one holding just a stray end tag keeps the empty
// label.
struct Case {
  const char* name;
  std::string page;
  std::string label;
  THPrologState prolog;
  bool xhtml;
  std::string structure;
  std::vector<Msg> messages;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Expected with code 3129 and length 0, at the point where content begins: 0 for a page that opens
// with a tag, 21 after an XML declaration.
const std::string kNoDocType = "DOCTYPE宣言がありません";

const Case kCases[] = {
    // The prolog and the document type.
    {"StartTagFirst", "<p>x", "Nothing", psContent, false, "p(#)", {{3129, 0, 0, kNoDocType}}},
    {"XmlDeclThenStartTag", kXmlDecl + "<p>x</p>", "Nothing", psContent, true, "6 p(#)",
     {{3129, 21, 0, kNoDocType}}},
    {"XmlDeclThenHtmlDocType", kXmlDecl + kStrict + "<p></p>", "HTML 4.01 Strict", psContent,
     true, "6 5 p",
     {{1126, 21, 90, "XML宣言後にXHTML以外のDOCTYPE宣言があります"}}},
    {"XmlDeclInContent", "<p>" + kXmlDecl + "</p>", "Nothing", psContent, false, "p(!)",
     {{3129, 0, 0, kNoDocType}, {1106, 3, 21, "XML宣言らしき文字列が文書の途中にあります"}}},
    {"TwoDocTypes", kStrict + "<!DOCTYPE html><p></p>", "HTML 4.01 Strict", psContent, false,
     "5 ! p", {{1127, 90, 15, "DOCTYPE宣言らしき文字列が文書の途中にあります"}}},
    {"CommentThenDocType", "<!-- c -->" + kStrict + "<p></p>", "HTML 4.01 Strict", psContent,
     false, "4 5 p", {}},
    {"CommentsAndBlanksThenDocType", "<!-- a -->\r\n  <!-- b -->\r\n" + kStrict + "<p></p>",
     "HTML 4.01 Strict", psContent, false, "4 4 5 p", {}},
    {"BlankLinesBeforeDocType", "\r\n\r\n" + kStrict + "<p></p>", "HTML 4.01 Strict", psContent,
     false, "5 p", {}},
    {"WordBeforeDocType", "x " + kStrict + "<p></p>", "HTML 4.01 Strict", psContent, false,
     "! 5 p", {{2509, 0, 2, "文頭に余計な文字列があります"}}},
    {"CommentThenWordBeforeDocType", "<!-- c -->x " + kStrict + "<p></p>", "HTML 4.01 Strict",
     psContent, false, "4 ! 5 p", {{2509, 10, 2, "文頭に余計な文字列があります"}}},
    {"CommentThenStartTagThenDocType", "<!-- c --><p>" + kStrict + "</p>", "Nothing", psContent,
     false, "4 p(!)",
     {{3129, 10, 0, kNoDocType},
      {1127, 13, 90, "DOCTYPE宣言らしき文字列が文書の途中にあります"}}},
    {"CommentThenStartTag", "<!-- c --><p></p>", "Nothing", psContent, false, "4 p",
     {{3129, 10, 0, kNoDocType}}},
    {"OnlyAComment", "<!-- c -->", "", psComment, false, "4", {}},
    {"XmlDeclCommentThenXhtmlDocType", kXmlDecl + "<!-- c -->" + kXhtmlStrict + "<p></p>",
     "XHTML 1.0 Strict", psContent, true, "6 4 5 p", {}},
    {"XmlDeclCommentThenHtmlDocType", kXmlDecl + "<!-- c -->" + kStrict + "<p></p>",
     "HTML 4.01 Strict", psContent, true, "6 4 5 p",
     {{1126, 31, 90, "XML宣言後にXHTML以外のDOCTYPE宣言があります"}}},
    // An XML declaration must come first, even before comments.
    {"CommentThenXmlDecl", "<!-- c -->" + kXmlDecl + kXhtmlStrict + "<p></p>",
     "XHTML 1.0 Strict", psContent, true, "4 ! 5 p",
     {{1106, 10, 21, "XML宣言らしき文字列が文書の途中にあります"}}},
    {"LowerCaseHtmlDocType", R"(<!doctype html public "-//W3C//DTD HTML 4.01//EN"><p></p>)",
     "HTML 4.01 Strict", psContent, false, "5 p", {}},
    {"LowerCaseXhtmlDocType",
     R"(<!doctype html public "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"><p></p>)",
     "XHTML 1.0 Strict", psContent, true, "5 p",
     {{1122, 0, 109, "DOCTYPE宣言に誤りがあります - \"XHTML 1.0 Strict\"と判断します。"}}},
    {"OnlyADocType", kStrict, "HTML 4.01 Strict", psDocType, false, "5", {}},
    {"UnknownHtml", "<!DOCTYPE html><p></p>", "Unknown HTML", psContent, false, "5 p",
     {{3124, 0, 15, "未知またはサポート外のHTMLです"}}},
    {"UnknownXhtml", R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 2.0//EN"><p></p>)",
     "Unknown XHTML", psContent, true, "5 p", {{3125, 0, 50, "未知またはサポート外のXHTMLです"}}},
    {"DocTypeWithoutHtml", "<!DOCTYPE svg><p></p>", "", psContent, false, "5 p", {}},
    {"CDataBeforeContent", "<![CDATA[x]]><p></p>", "", psContent, false, "! p",
     {{2509, 0, 13, "文頭に余計な文字列があります"}}},

    // Structure and end-tag inference.
    {"ListItemsClosedByInference", "<ul><li>a<li>b</ul>", "Nothing", psContent, false,
     "ul(li(#) li(#))", {{3129, 0, 0, kNoDocType}}},
    {"TableCellsClosedByInference", "<table><tr><td>x</table>", "Nothing", psContent, false,
     "table(tr(td(#)))", {{3129, 0, 0, kNoDocType}}},
    {"DivClosesParagraph", "<p><div>x</div></p>", "Nothing", psContent, false, "p div(#)",
     {{3129, 0, 0, kNoDocType},
      {1302, 15, 4, "対応する開始タグを正しい位置に確認できません : </p>"}}},
    {"CrossedEndTags", "<b><i>x</b></i>", "Nothing", psContent, false, "b(i(#))",
     {{3129, 0, 0, kNoDocType},
      {1211, 0, 3, "対応する終了タグを正しい位置に確認できません : <b>"},
      {1211, 3, 3, "対応する終了タグを正しい位置に確認できません : <i>"},
      {1302, 7, 4, "対応する開始タグを正しい位置に確認できません : </b>"},
      {1302, 11, 4, "対応する開始タグを正しい位置に確認できません : </i>"}}},
    // At the end of input only elements whose end tag may be omitted close unreported.
    {"OpenAtEndOfInput", "<html><body><p>x", "Nothing", psContent, false, "html(body(p(#)))",
     {{3129, 0, 0, kNoDocType}}},
    {"OpenAtEndOfInputWithoutOptionalEnd", "<html><body><div><p>x<b>y", "Nothing", psContent,
     false, "html(body(div(p(# b(#)))))",
     {{3129, 0, 0, kNoDocType},
      {1212, 12, 5, "対応する終了タグを正しい位置に確認できません : <div>"},
      {1212, 21, 3, "対応する終了タグを正しい位置に確認できません : <b>"}}},
    {"OpenAtEndOfInputInXhtml", kXhtmlStrict + "<html><body><p>x", "XHTML 1.0 Strict", psContent,
     true, "5 html(body(p(#)))",
     {{1212, 109, 6, "対応する終了タグを正しい位置に確認できません : <html>"},
      {1212, 115, 6, "対応する終了タグを正しい位置に確認できません : <body>"},
      {1212, 121, 3, "対応する終了タグを正しい位置に確認できません : <p>"}}},
    {"EndTagClosesBodyAndParagraph", "<html><body><p>x</html>", "Nothing", psContent, false,
     "html(body(p(#)))", {{3129, 0, 0, kNoDocType}}},
    {"BreakClosedAtItsTag", "<p>a<br>b</p>", "Nothing", psContent, false, "p(# br #)",
     {{3129, 0, 0, kNoDocType}}},
    {"BreakStaysOpenInXhtml", kXhtmlStrict + "<p>a<br>b</p>", "XHTML 1.0 Strict", psContent,
     true, "5 p(# br(#))",
     {{1211, 109, 3, "対応する終了タグを正しい位置に確認できません : <p>"},
      {1211, 113, 4, "対応する終了タグを正しい位置に確認できません : <br>"},
      {1302, 118, 4, "対応する開始タグを正しい位置に確認できません : </p>"}}},
    {"EmptyTagWithoutBlankInXhtml", kXhtmlStrict + "<p><br/><br /></p>", "XHTML 1.0 Strict",
     psContent, true, "5 p(br br)",
     {{3304, 115, 2, "\"/>\"の前には空白を入れる方が安全です"}}},
    {"UpperCaseNamesInXhtml", kXhtmlStrict + "<P ID=\"a\"></P>", "XHTML 1.0 Strict", psContent,
     true, "5 p",
     {{2305, 110, 1, "XHTMLでは要素名は英小文字で定義されています"},
      {2405, 112, 2, "XHTMLでは属性名は英小文字で定義されています"},
      {2305, 121, 1, "XHTMLでは要素名は英小文字で定義されています"}}},
    {"MinimizedAttributeInXhtml", kXhtmlStrict + "<p><input checked /></p>", "XHTML 1.0 Strict",
     psContent, true, "5 p(input)",
     {{2416, 119, 7, "XHTMLでは属性名は省略できません"}}},
    {"UnquotedValueInXhtml", kXhtmlStrict + "<p id=a></p>", "XHTML 1.0 Strict", psContent, true,
     "5 p", {{2414, 115, 1, "XHTMLではすべての属性値に引用符が必要です"}}},
    {"DuplicateAttribute", "<a href='x' href='y'></a>", "Nothing", psContent, false, "a",
     {{3129, 0, 0, kNoDocType}, {1403, 12, 4, "同じ属性が二回以上指定されています - href"}}},
    {"DuplicateMinimizedAttribute", "<input checked checked>", "Nothing", psContent, false,
     "input", {{3129, 0, 0, kNoDocType}, {1403, 15, 7, "同じ属性が二回以上指定されています - checked"}}},
    {"ScriptContentIsOneNode", "<script>if (a<b) x();</script><script></script>", "Nothing",
     psContent, false, "script(~) script", {{3129, 0, 0, kNoDocType}}},
    {"EndTagWithNothingOpen", "</p>", "", psContent, false, "",
     {{1302, 0, 4, "対応する開始タグを正しい位置に確認できません : </p>"}}},
    // An end tag cut off by the end of the text: its span stops there too.
    {"EndTagAtEndOfTextWithNothingOpen", "</p", "", psContent, false, "",
     {{1302, 0, 3, "対応する開始タグを正しい位置に確認できません : </p>"},
      {1301, 0, 3, "終了タグが閉じられていません"}}},
    {"UnmatchedEndTagAtEndOfText", "<b>x</i", "Nothing", psContent, false, "b(#)",
     {{3129, 0, 0, kNoDocType},
      {1212, 0, 3, "対応する終了タグを正しい位置に確認できません : <b>"},
      {1302, 4, 3, "対応する開始タグを正しい位置に確認できません : </i>"},
      {1301, 4, 3, "終了タグが閉じられていません"}}},
};

// Carries no state of its own; each test parses its page afresh.
class HTMLParserTest : public testing::TestWithParam<Case> {};

TEST_P(HTMLParserTest, LabelStructureAndMessages) {
  const Case& c = GetParam();
  const auto parsed = Parse(c.page);
  EXPECT_EQ(parsed->parser->DocTypeLabel, c.label);
  EXPECT_EQ(parsed->parser->PrologState(), c.prolog);
  EXPECT_EQ(parsed->parser->XhtmlMode(), c.xhtml);
  // Structure reads the tree from the root's children down, so the root itself leaves no trace in
  // the string.
  EXPECT_EQ(Structure(*parsed->root), c.structure);
  EXPECT_EQ(parsed->Messages(), c.messages);
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, HTMLParserTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(HTMLParserSpansTest, InferredAndExplicitEnds) {
  const auto parsed = Parse("<p>a<p>b</p>");
  const THElement* first = parsed->Element("p");
  const THElement* second = parsed->Element("p", 1);
  // An inferred end is an end tag of length 0 placed where the next tag starts. Content still ends
  // at EndTagPos, so the first p covers offset 3 alone, the "a".
  EXPECT_TRUE(first->EndTagOmitted);
  EXPECT_EQ(first->EndTagPos, 4);  // the "<" of the next <p>
  EXPECT_EQ(first->EndTagLen, 0);
  EXPECT_FALSE(second->EndTagOmitted);
  EXPECT_EQ(second->StartTagPos, 4);
  EXPECT_EQ(second->StartTagLen, 3);
  EXPECT_EQ(second->EndTagPos, 8);
  EXPECT_EQ(second->EndTagLen, 4);
  EXPECT_EQ(second->ContentText(), "b");
  // Depth counts from the root at 0, so a child of the root has depth 1. The second p is a sibling
  // of the first, not nested in it.
  EXPECT_EQ(second->Depth, 1);
  EXPECT_EQ(parsed->parser->Nodes().size(), 4u);  // p, text, p, text
}

TEST(HTMLParserSpansTest, InferredEndsAtTheEndOfInput) {
  const auto parsed = Parse("<html><body><p>x");
  for (const char* name : {"html", "body", "p"}) {
    SCOPED_TRACE(name);
    const THElement* element = parsed->Element(name);
    EXPECT_TRUE(element->EndTagOmitted);
    EXPECT_EQ(element->EndTagPos, 16);
    EXPECT_EQ(element->EndTagLen, 0);
  }
  EXPECT_EQ(parsed->Element("body")->ContentText(), "<p>x");
}

TEST(HTMLParserSpansTest, EmptyElementsAndAttributes) {
  const auto parsed = Parse("<br><input checked/><img src = \" a  b \" alt='x'>");
  const THElement* br = parsed->Element("br");
  EXPECT_TRUE(br->ClosedAtStartTag);
  // An element closed at its start tag gets its end position right behind that tag: "<br>" fills 0
  // to 3, so the end is 4.
  EXPECT_EQ(br->EndTagPos, 4);
  const THElement* input = parsed->Element("input");
  ASSERT_EQ(input->AttributeCount(), 1);
  EXPECT_EQ(input->StartTagLen, 15);  // up to the "/" in HTML
  const THAttribute* checked = input->Attribute(0);
  // An attribute without "=" takes its own name as value and points ValuePos at the name.
  // EqualsPos 0 can serve as the mark for this, because a real "=" always has at least the "<" and
  // a name before it.
  EXPECT_EQ(checked->Value, "checked");
  EXPECT_EQ(checked->EqualsPos, 0);
  EXPECT_EQ(checked->ValuePos, checked->NamePos);
  const THElement* img = parsed->Element("img");
  const THAttribute* src = img->Attribute(0);
  // Value has its outer blanks removed and inner runs reduced to one, while the span keeps the
  // source form: from the quote at 31, six characters and two quotes make 8.
  EXPECT_EQ(src->Value, "a b");
  EXPECT_EQ(src->EqualsPos, 29);
  EXPECT_EQ(src->ValuePos, 31);
  EXPECT_EQ(src->ValueLen, 8);
  EXPECT_EQ(img->AttributeValueByName("alt"), "x");
}

TEST(HTMLParserSpansTest, StrayGreaterThanStartsTheTag) {
  const auto parsed = Parse("x><b>y</b>");
  // The stray ">" is at 1 and the "<" at 2. The start tag's span takes in the stray character, so
  // it begins one byte before the "<".
  EXPECT_EQ(parsed->Element("b")->StartTagPos, 1);
}

// An end tag without its element names the element of that name opened
// last, whose start tag a reader looks for; none when there was none.
TEST(HTMLParserSpansTest, UnmatchedEndTagCarriesTheStartTagOpenedEarlier) {
  const struct {
    const char* page;
    int32_t startTag;  // of the element the 1302 carries; -1 for none
  } cases[] = {
      {"<p>x<table><tr><td>y</table></p>", 0},  // the table closed the paragraph
      {"<div><p>a</p><p>b</p></div></p>", 13},  // the last of two
      {"<b><i>x</b></i>", 3},                   // closed by the misplaced </b>
      {"<p>x</div>", -1},
      {"</p>", -1},
      {"<x-y>a</x-y></x-y>", 0},                // a name the definitions lack
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.page);
    const THElement* carried = nullptr;
    bool reported = false;
    for (int32_t i = 0; i < parsed->errors.Count(); ++i) {
      if (parsed->errors.Codes(i) != 1302) continue;
      reported = true;
      carried = parsed->errors.Elements(i);
    }
    ASSERT_TRUE(reported) << c.page;
    EXPECT_EQ(carried ? carried->StartTagPos : -1, c.startTag) << c.page;
  }
}

TEST(HTMLParserReportTest, OmittedEndTagsWhenAskedFor) {
  THParserOptions options;
  options.EndTagReport = {true, "p\r\nLI\r\n"};  // names in any case
  const auto report = [&options](const std::string& page) {
    return Parse(page, CheckerDataTree(), nullptr, options);
  };
  const auto parsed = report("<p>a<p>b<ul><li>x</ul><table><tr><td>y</table>");
  EXPECT_EQ(parsed->Messages(),
            (std::vector<Msg>{{3129, 0, 0, kNoDocType},
                              {3391, 0, 3, "終了タグが省略されています - <p>"},
                              {3391, 4, 3, "終了タグが省略されています - <p>"},
                              {3391, 12, 4, "終了タグが省略されています - <li>"}}));
  // At the end of input too, and only for the names on the list.
  EXPECT_EQ(report("<html><body><p>x")->Messages(),
            (std::vector<Msg>{{3129, 0, 0, kNoDocType},
                              {3391, 12, 3, "終了タグが省略されています - <p>"}}));
  // Switched off, the list reports nothing.
  options.EndTagReport.Enabled = false;
  EXPECT_EQ(report("<p>a<p>b")->Messages(), (std::vector<Msg>{{3129, 0, 0, kNoDocType}}));
}

// The elements the builder closes unreported at the end of input are those
// whose end tag the definitions of every HTML document type mark as optional.
TEST(HTMLParserReportTest, OptionalEndTagsAreThoseOfTheDefinitions) {
  const TDataNode* dfn = CheckerDataTree().FindNode("Checker\\dfn");
  ASSERT_NE(dfn, nullptr);
  int htmlTypes = 0;
  for (int32_t i = 0; i < dfn->Count(); ++i) {
    const TDataNode* elements = dfn->Items(i)->FindNode("Elements");
    const std::string label = dfn->Items(i)->ReadValue("V");
    if (elements == nullptr || label.find("XHTML") != std::string::npos) continue;
    ++htmlTypes;
    for (int32_t e = 0; e < elements->Count(); ++e) {
      const std::string& name = elements->Items(e)->Name();
      const std::string endTag = elements->Items(e)->ReadValue("contents\\T");
      if (endTag == "F") continue;  // empty: closed at its start tag
      bool unclosed = false;
      for (const Msg& m : Parse("<" + name + ">")->Messages()) unclosed |= m.code == 1212;
      EXPECT_EQ(unclosed, endTag != "O") << label << ": " << name;
    }
  }
  EXPECT_GT(htmlTypes, 0);
}

TEST(HTMLParserDocTypeTest, WithoutDefinitionsEveryDocTypeIsUnknown) {
  TDataNode empty("Root");
  const auto parsed = Parse("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p></p>", empty);
  // With no definitions the label is "?" and the code 3123. That differs from "Unknown HTML" with
  // 3124 in the table, where definitions exist but none fits.
  EXPECT_EQ(parsed->parser->DocTypeLabel, "?");
  EXPECT_EQ(parsed->Messages(),
            (std::vector<Msg>{{3123, 0, 50, "未知またはサポート外のDOCTYPEです"}}));
}

// Every type with a system identifier takes it under https as under http;
// the XHTML types check the rest of it as before.
TEST(HTMLParserDocTypeTest, SystemIdentifierMayUseHttps) {
  const struct {
    const char* publicId;
    const char* systemId;  // without the scheme
    const char* label;
  } cases[] = {
      {"HTML 4.01", "www.w3.org/TR/html4/strict.dtd", "HTML 4.01 Strict"},
      {"HTML 4.01 Transitional", "www.w3.org/TR/html4/loose.dtd", "HTML 4.01 Transitional"},
      {"HTML 4.01 Frameset", "www.w3.org/TR/html4/frameset.dtd", "HTML 4.01 Frameset"},
      {"HTML 4.0", "www.w3.org/TR/REC-html40/strict.dtd", "HTML 4.0 Strict"},
      {"HTML 4.0 Transitional", "www.w3.org/TR/REC-html40/loose.dtd", "HTML 4.0 Transitional"},
      {"HTML 4.0 Frameset", "www.w3.org/TR/REC-html40/frameset.dtd", "HTML 4.0 Frameset"},
      {"XHTML 1.0 Strict", "www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd", "XHTML 1.0 Strict"},
      {"XHTML 1.0 Transitional", "www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd",
       "XHTML 1.0 Transitional"},
      {"XHTML 1.0 Frameset", "www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd",
       "XHTML 1.0 Frameset"},
      {"XHTML 1.1", "www.w3.org/TR/xhtml11/DTD/xhtml11.dtd", "XHTML 1.1"},
      {"XHTML Basic 1.0", "www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd", "XHTML Basic"},
  };
  for (const auto& c : cases) {
    const bool xhtml = std::string_view(c.publicId).starts_with("XHTML");
    for (const char* scheme : {"http://", "https://", "httpss://"}) {
      const std::string docType = std::string("<!DOCTYPE ") + (xhtml ? "html" : "HTML") +
                                  " PUBLIC \"-//W3C//DTD " + c.publicId + "//EN\" \"" + scheme +
                                  c.systemId + "\">";
      SCOPED_TRACE(docType);
      const auto parsed = Parse(docType + "<p></p>");
      EXPECT_EQ(parsed->parser->DocTypeLabel, c.label);
      // HTML types leave the system identifier unchecked.
      std::vector<Msg> expected;
      if (xhtml && std::string_view(scheme) == "httpss://")
        expected.push_back({1122, 0, static_cast<int32_t>(docType.size()),
                            std::string("DOCTYPE宣言に誤りがあります - \"") + c.label +
                                "\"と判断します。"});
      EXPECT_EQ(parsed->Messages(), expected);
    }
  }
}

// Parsers that share a run's labels recognise a declaration once: a later
// page with the same declaration, blanks aside, takes the label kept.
TEST(HTMLParserDocTypeTest, SharedLabelsRecogniseEachDeclarationOnce) {
  // Declared before the parsers that are given its address, so it outlives them.
  THDocTypeLabels labels;
  const auto first = Parse(kXhtmlStrict + "<p></p>", CheckerDataTree(), &labels);
  EXPECT_EQ(first->parser->DocTypeLabel, "XHTML 1.0 Strict");
  EXPECT_TRUE(first->parser->XhtmlMode());

  TDataNode empty("Root");  // these definitions know no type: only the kept label can answer
  std::string spaced = kXhtmlStrict;
  // Swaps the first blank for a line break and two spaces. The declaration is then no longer the
  // same byte for byte, yet must find the label kept from the first page.
  spaced.replace(spaced.find(' '), 1, "\r\n  ");
  const auto again = Parse(spaced + "<p></p>", empty, &labels);
  EXPECT_EQ(again->parser->DocTypeLabel, "XHTML 1.0 Strict");
  EXPECT_TRUE(again->parser->XhtmlMode());
  // An unrecognised declaration would add a message such as 3123, so equal lists show that the
  // kept label leads to the same outcome as a full recognition.
  EXPECT_EQ(again->Messages(), first->Messages());

  // The strict HTML declaration has not been seen with these labels, so neither they nor the empty
  // definitions can name it.
  const auto unseen = Parse(kStrict + "<p></p>", empty, &labels);
  EXPECT_EQ(unseen->parser->DocTypeLabel, "?");

  // A declaration far longer than a real one is matched, not kept.
  const std::string padded =
      kStrict.substr(0, kStrict.size() - 1) + " \"" + std::string(2000, 'x') + "\">";
  // The definitions still recognise the declaration despite the 2000 extra characters. The next
  // check repeats the page with the same labels but empty definitions, and gets "?" because
  // nothing was stored.
  EXPECT_EQ(Parse(padded + "<p></p>", CheckerDataTree(), &labels)->parser->DocTypeLabel,
            "HTML 4.01 Strict");
  EXPECT_EQ(Parse(padded + "<p></p>", empty, &labels)->parser->DocTypeLabel, "?");
}

TEST(HTMLParserYieldTest, CalledOnceEvery256Tokens) {
  std::string page;
  for (int i = 0; i < 256; ++i) page += "<p id=a>x</p>";  // 10 tokens: < p id = a > x </ p >
  const auto text = std::make_shared<const std::string>(page);
  THElement root(text, nkRoot);
  THErrors errors;
  THParser parser(text, &root, THParserOptions{}, errors, CheckerDataTree());
  int calls = 0;
  parser.Parse([&calls] { ++calls; });
  // 256 paragraphs of 10 tokens make 2560 tokens, and 2560 / 256 = 10 calls.
  EXPECT_EQ(calls, 10);
}

// Deep, wide and random pages: no crash, no recursion along the depth, and
// every node and message inside the text.
TEST(HTMLParserRobustnessTest, HostilePages) {
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<div>";
  std::string wide = "<p";
  for (int i = 0; i < 100000; ++i) wide += " a" + std::to_string(i % 50000) + "=x";
  wide += ">";
  std::string stray;
  for (int i = 0; i < 100000; ++i) stray += "<b></i>";
  // 100,000 elements open at the end, every other one closed as inferred there.
  std::string openAtEnd;
  for (int i = 0; i < 50000; ++i) openAtEnd += "<li><div>";
  for (const std::string* page : {&deep, &wide, &stray, &openAtEnd}) {
    const auto parsed = Parse(*page);
    EXPECT_EQ(parsed->errors.Count(), THErrors::kMaxCount);
  }
  const auto openParsed = Parse(openAtEnd);
  const THElement* innermostItem = openParsed->Element("li", 49999);
  EXPECT_TRUE(innermostItem->EndTagOmitted);
  EXPECT_EQ(innermostItem->EndTagPos, static_cast<int32_t>(openAtEnd.size()));
  const auto wideParsed = Parse(wide);
  EXPECT_EQ(wideParsed->Element("p")->AttributeCount(), 50000);
}

TEST(HTMLParserRobustnessTest, RandomPages) {
  // Whole tags are mixed with cut-off ones, lone quotes and a zero byte, so that the pieces join
  // into broken constructs. The zero byte is built with a count because the literal "\0" would
  // convert to an empty string.
  const std::vector<std::string> pieces = {
      "<p>", "</p>", "<li>", "<ul>", "</ul>", "<td>", "<table>", "</table>", "<br/>", "<br>",
      "<script>", "</script>", "<!--", "-->", kStrict, kXhtmlStrict, kXmlDecl, "<?pi?>",
      "<![CDATA[x]]>", "<a href='x' href=y name", "</b>", "<B>", "text ", "\r\n", ">", "<",
      "=", "\"", "'", "/>", std::string(1, '\0'), "日本"};
  // With a fixed seed, and remainders instead of a library distribution, the same pages come out
  // on each run and platform, so a failure can be repeated.
  std::mt19937 rng(4);
  for (int i = 0; i < 3000; ++i) {
    std::string page;
    // The number of pieces is drawn once and lies between 0 and 39, so an empty page can occur as
    // well.
    for (int n = static_cast<int>(rng() % 40); n > 0; --n) page += pieces[rng() % pieces.size()];
    SCOPED_TRACE(page);
    const auto parsed = Parse(page);
    const auto size = static_cast<int32_t>(page.size());
    for (const THElement* node : parsed->parser->Nodes()) {
      // A span may end exactly at the page size, as a tag or text cut off by the end of input
      // does, but not beyond it.
      ASSERT_LE(node->TextPos + node->TextLen, size);
      ASSERT_LE(node->StartTagPos + node->StartTagLen, size);
      ASSERT_LE(node->EndTagPos + node->EndTagLen, size);
    }
    for (const Msg& m : parsed->Messages()) ASSERT_LE(m.position + m.length, size);
  }
}

}  // namespace
}  // namespace tarvel
