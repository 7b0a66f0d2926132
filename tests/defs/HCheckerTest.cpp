#include "defs/HChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "defs/CheckerMessages.h"
#include "defs/TextResources.h"

namespace tarvel {
namespace {

const std::string kStrict =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">)";
const std::string kTransitional =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">)";
const std::string kXhtmlTransitional =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)";
// The cases below use this type for pages that are skipped: they expect message 3151 and no
// findings about elements or attributes.
const std::string kXhtml11 =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)";

// A whole page around `body`, which stands inside the body element.
std::string Page(const std::string& docType, const std::string& body) {
  return docType + "\r\n<html><head><title>t</title></head><body>" + body + "</body></html>";
}

// Both sides of a comparison take this form. The defaulted equality covers code, position, length,
// text and element, so a message with the right code at the wrong offset still fails.
struct Msg {
  int32_t code;
  // A zero-based offset into the page text, counted in bytes because Resolve takes it from
  // std::string::find.
  int32_t position;
  int32_t length;
  std::string text;
  std::string element;  // the caption of the element, empty for none
  bool operator==(const Msg&) const = default;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of Msg;
// without it a failed comparison would show raw bytes instead of the fields.
void PrintTo(const Msg& m, std::ostream* os) {
  *os << "{" << m.code << " @" << m.position << " len " << m.length << " \"" << m.text << "\" "
      << m.element << "}";
}

// An expected message: the first occurrence of `at` in the page gives the
// position, or the place of a "^" in it; an empty `at` means 0.
struct Expect {
  int32_t code;
  std::string text;
  std::string at;
  // Written by hand and not derived from `at`, since the two may cover different stretches. It
  // counts bytes: "日本.html" with its quotes is 2 + 6 + 5 = 13 in UTF-8.
  int32_t length;
  std::string element;
};

// The "^" is removed before the search and its index added to the hit. For "<^font>" the mark is 1
// and the piece "<font>", so a tag found at offset 200 gives position 201. Only the first
// occurrence counts, so `at` needs enough context to be unique up to the intended place, as in
// `colspan=^"x"`.
Msg Resolve(const std::string& page, const Expect& e) {
  std::string piece = e.at;
  const size_t mark = piece.find('^');
  if (mark != std::string::npos) piece.erase(mark, 1);
  const size_t found = page.find(piece);
  // EXPECT is used because ASSERT needs a void function. After a miss the position is still
  // computed from npos, which becomes -1 when there is no mark, so the comparison of the lists
  // fails as well.
  EXPECT_NE(found, std::string::npos) << "\"" << piece << "\" is not in the page";
  const size_t position = found + (mark == std::string::npos ? 0 : mark);
  return {e.code, static_cast<int32_t>(position), e.length, e.text, e.element};
}

// One page parsed with the program's options and data tree.
struct TPage {
  std::string text;
  // Declared before the parser and the results and therefore destroyed after them. Result entries
  // point at elements and attributes instead of copying their names, so they are good only while
  // the page lives.
  std::unique_ptr<THElement> root;
  THErrors errors;
  std::unique_ptr<THParser> parser;
  THCheckResults results;

  // The validator's messages (or those with the given codes), in list order.
  std::vector<Msg> Messages(const std::set<int32_t>& codes = ValidatorCodes()) const {
    std::vector<Msg> messages;
    for (int32_t i = 0; i < errors.Count(); ++i) {
      // The error list also receives what the parser reports, because both work on the same
      // THErrors. The filter keeps a test from depending on codes it didn't ask for.
      if (codes.count(errors.Codes(i)) == 0) continue;
      // Null for messages about the page as a whole, which then compare equal to an Expect with an
      // empty element.
      const THElement* element = errors.Elements(i);
      messages.push_back({errors.Codes(i), errors.Positions(i), errors.Lengths(i),
                          errors.Messages(i), element ? element->Caption() : ""});
    }
    return messages;
  }
  // Keeps the order of the table, and the vectors are compared element by element, so expected
  // messages must be listed in the order the error list holds them.
  std::vector<Msg> Expected(const std::vector<Expect>& expected) const {
    std::vector<Msg> messages;
    for (const Expect& e : expected) messages.push_back(Resolve(text, e));
    return messages;
  }

  static std::set<int32_t> ValidatorCodes() {
    std::set<int32_t> codes;
    for (const TMessageDef& m : kCheckerMessages) codes.insert(m.code);
    return codes;
  }
};

std::vector<std::string> Values(const std::vector<THNamedElement>& list) {
  std::vector<std::string> values;
  for (const THNamedElement& entry : list) values.push_back(entry.Value);
  return values;
}

// "value=attribute name" for each link.
std::vector<std::string> Values(const std::vector<THLink>& links) {
  std::vector<std::string> values;
  // The attribute is dereferenced, so a link seeded with a null Attribute must not be passed in.
  for (const THLink& link : links) values.push_back(link.Value + "=" + link.Attribute->Name);
  return values;
}

// The parameterized suites below derive from this fixture. GoogleTest runs the static set-up and
// tear-down once for each suite, so the tree is built anew for each and the statics must be left
// null in between.
class HCheckerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // release() hands ownership to the raw static pointer; TearDownTestSuite deletes it.
    tree_ = InitSettingsTree().release();
    tree_->SetText(TextResourceCheckers());
  }
  static void TearDownTestSuite() {
    // The book goes first, as it was filled from the tree's Checker node. Resetting it matters
    // because ReportsExactly creates a book only when the pointer is null and would otherwise
    // reuse a deleted one.
    delete book_;
    book_ = nullptr;
    delete tree_;
    tree_ = nullptr;
  }

  // Usable only between set-up and tear-down of the suite, while tree_ is filled.
  static const TDataNode& Checker() { return *tree_->FindNode("Checker"); }

  // Only parses: no validator has run and the results still have their defaults, which lets a test
  // put earlier values into them before calling CheckDocument.
  static std::unique_ptr<TPage> Parse(const std::string& text) {
    // The page lives on the heap because the parser is given its error list by reference and its
    // root by pointer; returning the unique_ptr moves neither.
    auto page = std::make_unique<TPage>();
    page->text = text;
    // A second copy of the text, shared by the root element and the parser. page->text remains for
    // Resolve to search.
    auto source = std::make_shared<const std::string>(text);
    page->root = std::make_unique<THElement>(source, nkRoot);
    page->parser = std::make_unique<THParser>(source, page->root.get(), THParserOptions{},
                                              page->errors, *tree_);
    page->parser->Parse();
    return page;
  }

  // With a null book the rules are read for this page alone; with a book they come from it and
  // serve later pages too. An empty hook means no keep-alive calls.
  static std::unique_ptr<TPage> Check(const std::string& text, const YieldHook& keepAlive = {},
                                      THRuleBook* book = nullptr) {
    std::unique_ptr<TPage> page = Parse(text);
    CheckDocument(*page->parser, page->errors, Checker(), keepAlive, page->results, book);
    return page;
  }

  static TDataNode* tree_;
  // Shared by the cases, as a run shares it among its pages.
  static THRuleBook* book_;
};

TDataNode* HCheckerTest::tree_ = nullptr;
THRuleBook* HCheckerTest::book_ = nullptr;

// --- Elements, content and attributes against the tables -------------------------

struct ElementCase {
  // Becomes the last part of the test's name through the generator given to
  // INSTANTIATE_TEST_SUITE_P, so it must be unique in the table and hold only letters, digits and
  // underscores.
  const char* name;
  std::string page;
  // The complete list: an empty one demands that the validator stays silent, as for a table with
  // rows directly inside it.
  std::vector<Expect> expected;
};

void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

// Messages about elements and attributes begin with the label of the document type, so the same
// fault reads differently under Strict, Transitional and XHTML. The address message below has no
// such prefix.
const std::string kS = "HTML 4.01 Strict : ";
const std::string kT = "HTML 4.01 Transitional : ";
const std::string kXT = "XHTML 1.0 Transitional : ";
const std::string kBadUri = "URI中にURIに使えない文字が含まれています";

// clang-format off
const ElementCase kElementCases[] = {
    {"UndefinedElementHidesItsContent", Page(kStrict, "<p><font>x</font></p>"),
     {{2601, kS + "未定義の要素名 : <font>", "<^font>", 4, "<font>"}}},
    {"CommentBeforeTheDocTypeKeepsStrict",
     "<!-- c -->\r\n" + Page(kStrict, "<p><font>x</font></p>"),
     {{2601, kS + "未定義の要素名 : <font>", "<^font>", 4, "<font>"}}},
    {"InclusionAllowsInsBelowBody", Page(kTransitional, "<div><ins>x</ins></div>"), {}},
    {"XhtmlTablesHaveNoInclusion", Page(kXhtmlTransitional, "<div><ins>x</ins></div>"),
     {{2621, kXT + "<div>要素の子に<ins>要素を入れることはできません", "<ins>", 5, "<ins>"}}},
    {"InclusionNeedsItsAncestor", kTransitional + "<html><ins>x</ins></html>",
     {{2623, kT + "この位置に<ins>要素を入れることはできません", "<ins>", 5, "<ins>"}}},
    {"ExclusionReportsTheDescendant",
     Page(kStrict, R"(<p><a href="x"><span><a href="y">z</a></span></a></p>)"),
     {{2625, kS + "<a>要素の子孫に<a>要素を含めることはできません", R"(<a href="y">)", 12,
       "<a>"}}},
    {"ExclusionBelongsToTheExcludingElement",
     Page(kStrict, R"(<pre>a<b><img src="i" alt=""></b></pre>)"),
     {{2625, kS + "<pre>要素の子孫に<img>要素を含めることはできません", "<img", 20, "<pre>"}}},
    {"EachExcludingAncestorReports",
     Page(kStrict, R"(<p><a href="1"><a href="2"><a href="3">z</a></a></a></p>)"),
     {{2625, kS + "<a>要素の子孫に<a>要素を含めることはできません", R"(<a href="2">)", 12,
       "<a>"},
      {2625, kS + "<a>要素の子孫に<a>要素を含めることはできません", R"(<a href="3">)", 12,
       "<a>"},
      {2625, kS + "<a>要素の子孫に<a>要素を含めることはできません", R"(<a href="3">)", 12,
       "<a>"}}},
    {"TableTakesRowsDirectly", Page(kStrict, "<table><tr><td>1</td></tr></table>"), {}},
    {"TextWhereNoTextIsAllowed", Page(kStrict, "text<p>x</p>"),
     {{2621, kS + "<body>要素の中に直接テキストを書くことはできません", "text<p>", 4,
       "テキスト"}}},
    {"UndefinedAttribute", Page(kStrict, R"(<p bgcolor="red">x</p>)"),
     {{2611, kS + "未定義の属性名 : <p> - bgcolor", "<p ^bgcolor", 7, "<p>"}}},
    {"MinimizedAttributeNeedsAnEnumeration",
     Page(kTransitional, "<table><tr><td nowrap>1</td><td width>2</td></tr></table>"),
     {{2415, kT + "属性値がありません - <td> - width", "<td ^width>", 5, "<td>"}}},
    {"UriCharacters",
     Page(kTransitional,
          R"(<p><img src="a b.gif" alt=""><a href="mailto:x y">m</a><a href="HTTP://x y">h</a>)"
          R"(<a href="#a b">f</a><a href="">e</a><a href="http://x y">w</a>)"
          R"(<a href="c d#e f">g</a><a href="日本.html">j</a></p>)"),
     {{2631, kBadUri, R"("a b.gif")", 9, "<img>"},
      {2631, kBadUri, R"("http://x y")", 12, "<a>"},
      {2631, kBadUri, R"("c d#e f")", 9, "<a>"},
      {2631, kBadUri, R"("日本.html")", 13, "<a>"}}},
    {"EnumerationIgnoresCaseInHtml",
     Page(kTransitional, R"(<p align="CENTER"><font color="RED">x</font></p>)"), {}},
    {"EnumerationRespectsCaseInXhtml",
     Page(kXhtmlTransitional, R"(<p align="CENTER"><font color="RED">x</font></p>)"),
     {{2612, kXT + "無効な属性値 : <p> - align - \"CENTER\"", R"("CENTER")", 8, "<p>"}}},
    {"ValueTypeIgnoresCaseInHtml",
     Page(kTransitional,
          R"(<object data="o"><param name="a" valuetype="data"><param name="b" valuetype="DATA"></object>)"),
     {}},
    {"ValueTypeIsLowerCaseInXhtml",
     Page(kXhtmlTransitional,
          R"(<object data="o"><param name="a" valuetype="data" /><param name="b" valuetype="DATA" /></object>)"),
     {{2612, kXT + "無効な属性値 : <param> - valuetype - \"DATA\"", R"("DATA")", 6, "<param>"}}},
    {"HtmlNamesBeginWithALetter",
     Page(kTransitional,
          R"(<p id="_top">1</p><p id=":a">2</p><p id="a">3</p><p id="1a">4</p>)"
          R"(<p><label for="_top">l</label></p>)"),
     {{2612, kT + "無効な属性値 : <p> - id - \"_top\"", R"("_top")", 6, "<p>"},
      {2612, kT + "無効な属性値 : <p> - id - \":a\"", R"(":a")", 4, "<p>"},
      {2612, kT + "無効な属性値 : <p> - id - \"1a\"", R"("1a")", 4, "<p>"},
      {2612, kT + "無効な属性値 : <label> - for - \"_top\"", R"(for=^"_top")", 6, "<label>"}}},
    {"XhtmlNamesMayBeginWithUnderscoreOrColon",
     Page(kXhtmlTransitional,
          R"(<p id="_top">1</p><p id=":a">2</p><p id="a">3</p><p id="1a">4</p>)"
          R"(<p><label for="_top">l</label></p>)"),
     {{2612, kXT + "無効な属性値 : <p> - id - \"1a\"", R"("1a")", 4, "<p>"}}},
    {"XhtmlNamesAreXmlNamesOfAnyScript",
     Page(kXhtmlTransitional,
          R"(<p id="概要">1</p><p id="café">2</p><p id="x̃·1">3</p><p id="１a">4</p>)"
          R"(<p id="-a">5</p><p id="a b">6</p><p><label for="概要">l</label></p>)"
          R"(<table><tr><td headers="概要 café">c</td></tr></table>)"),
     {{2612, kXT + "無効な属性値 : <p> - id - \"１a\"", R"("１a")", 6, "<p>"},
      {2612, kXT + "無効な属性値 : <p> - id - \"-a\"", R"("-a")", 4, "<p>"},
      {2612, kXT + "無効な属性値 : <p> - id - \"a b\"", R"("a b")", 5, "<p>"}}},
    {"HtmlNamesStayAscii", Page(kTransitional, R"(<p id="概要">1</p>)"),
     {{2612, kT + "無効な属性値 : <p> - id - \"概要\"", R"("概要")", 8, "<p>"}}},
    {"ColourIsANameOrSixHexDigitsWhole",
     Page(kTransitional,
          R"(<p><font color="red">1</font><font color="RED">2</font><font color="#a0B1c2">3</font>)"
          R"(<font color="Redish">4</font><font color="blue!">5</font><font color="#12345">6</font>)"
          R"(<font color="#1234567">7</font><font color="x#a0b1c2">8</font></p>)"),
     {{2612, kT + "無効な属性値 : <font> - color - \"Redish\"", R"("Redish")", 8, "<font>"},
      {2612, kT + "無効な属性値 : <font> - color - \"blue!\"", R"("blue!")", 7, "<font>"},
      {2612, kT + "無効な属性値 : <font> - color - \"#12345\"", R"("#12345")", 8, "<font>"},
      {2612, kT + "無効な属性値 : <font> - color - \"#1234567\"", R"("#1234567")", 10, "<font>"},
      {2612, kT + "無効な属性値 : <font> - color - \"x#a0b1c2\"", R"("x#a0b1c2")", 10, "<font>"}}},
    {"DatatypePatterns",
     Page(kTransitional,
          R"(<table><tr><td width="50%">1</td><td width="50px">2</td><td colspan="x">3</td></tr></table>)"),
     {{2612, kT + "無効な属性値 : <td> - width - \"50px\"", R"("50px")", 6, "<td>"},
      {2612, kT + "無効な属性値 : <td> - colspan - \"x\"", R"(colspan=^"x")", 3, "<td>"}}},
    {"XhtmlChecksMinimizedValuesAgainstTheirType",
     Page(kXhtmlTransitional, "<table><tr><td nowrap>1</td><td width>2</td></tr></table>"),
     {{2612, kXT + "無効な属性値 : <td> - width - \"width\"", "<td ^width>", 5, "<td>"}}},
    {"XhtmlEmptyTagForms", Page(kXhtmlTransitional, "<div>a<br></br>b<br />c</div><p/>"),
     {{2321, "XHTMLでは空要素タグは\"/>\"で閉じる必要があります", "</br>", 5, "<br>"},
      {2322, "XHTMLでは非空要素タグを\"/>\"で閉じることはできません", "<p/>", 4, "<p>"}}},
};
// clang-format on

class HCheckerElementTest : public HCheckerTest, public testing::WithParamInterface<ElementCase> {};

// One fault can give several messages. With three nested links, the second is reported for the
// first, and the third for both links above it, which makes three messages, two of them at the
// same place. Undefined elements go the other way: one message, and what they contain isn't
// examined.
TEST_P(HCheckerElementTest, ReportsExactly) {
  const ElementCase& c = GetParam();
  // Created on first use and kept for the whole suite, so later cases find the rules that earlier
  // ones left in it.
  if (book_ == nullptr) book_ = new THRuleBook;
  // The rules read for this page alone, and those read whole once.
  for (THRuleBook* book : {static_cast<THRuleBook*>(nullptr), book_}) {
    // Parsed anew for each book, because the checker appends to the page's own error list and a
    // second run on one page would mix its messages with the first.
    const std::unique_ptr<TPage> page = Check(c.page, {}, book);
    EXPECT_TRUE(page->results.Checked);
    // Whole lists are compared, so an extra, a missing or a reordered message fails as much as a
    // wrong one.
    EXPECT_EQ(page->Messages(), page->Expected(c.expected)) << (book ? "with" : "without")
                                                            << " a rule book";
  }
}

INSTANTIATE_TEST_SUITE_P(HChecker, HCheckerElementTest, testing::ValuesIn(kElementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Choosing the definitions --------------------------------------------------------

struct DocTypeCase {
  const char* name;
  std::string prolog;
  // A substituted type shows up in the spelling: "HTML4.01Transitional" without blanks after a
  // substitution, "HTML 4.01 Strict" with blanks for a type that is supported itself.
  std::string label;  // after the check
  // The message on how the tables were chosen: 3152 when others were used or assumed, 3151 when
  // the check was skipped, none when the type is supported. The bare XML declaration is skipped
  // without a message.
  std::vector<Expect> choice;
  bool checked;  // against tables, so the undefined blink is reported
};

void PrintTo(const DocTypeCase& c, std::ostream* os) { *os << c.name; }

const std::string kUnsupported = "サポート外の文書型 - 詳細なチェックはスキップされました";

// clang-format off
const DocTypeCase kDocTypeCases[] = {
    {"NoDocTypeIsTransitional", "", "HTML4.01Transitional",
     {{3152, "\"HTML 4.01 Transitional\"としてチェックしました", "", 0, ""}}, true},
    {"SupportedType", kStrict, "HTML 4.01 Strict", {}, true},
    {"Html32IsSubstituted", R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">)",
     "HTML4.01Transitional",
     {{3152, "サポート外の文書型 - \"HTML 4.01 Transitional\"で代用チェックしました", "", 0,
       ""}},
     true},
    {"Html40StrictIsSubstituted",
     R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">)",
     "HTML4.01Strict",
     {{3152, "サポート外の文書型 - \"HTML 4.01 Strict\"で代用チェックしました", "", 0, ""}}, true},
    {"EmptyLabelIsSubstituted", "<!DOCTYPE foo>", "HTML4.01Transitional",
     {{3152, "サポート外の文書型 - \"HTML 4.01 Transitional\"で代用チェックしました", "", 0,
       ""}},
     true},
    {"Xhtml11IsSkipped", kXhtml11, "XHTML 1.1", {{3151, kUnsupported, "", 0, ""}}, false},
    {"UnknownHtmlIsSkipped", R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 5.0//EN">)",
     "Unknown HTML", {{3151, kUnsupported, "", 0, ""}}, false},
    {"XmlDeclarationWithoutDocTypeIsTransitional", "<?xml version=\"1.0\"?><!-- c -->",
     "HTML4.01Transitional",
     {{3152, "\"HTML 4.01 Transitional\"としてチェックしました", "", 0, ""}}, true},
    {"CommentsBeforeTheDocType", "<!-- a -->\r\n<!-- b -->\r\n" + kStrict, "HTML 4.01 Strict",
     {}, true},
};
// clang-format on

class HCheckerDocTypeTest : public HCheckerTest, public testing::WithParamInterface<DocTypeCase> {};

// The body holds a blink element, which the tables leave undefined. Whether it is reported shows
// if tables were applied at all, and the prefix of that message shows which label was used.
TEST_P(HCheckerDocTypeTest, ChoosesTheTablesAndLabel) {
  const DocTypeCase& c = GetParam();
  const std::unique_ptr<TPage> page =
      Check(c.prolog +
            "\r\n<html><head><title>t</title></head><body><div><blink>x</blink></div>"
            "</body></html>");
  EXPECT_EQ(page->parser->DocTypeLabel, c.label);
  // Checked is expected to be true even for the skipped types: it says that the page went through
  // CheckDocument, not that tables were applied.
  EXPECT_TRUE(page->results.Checked);
  std::vector<Expect> expected = c.choice;
  // Comes after the choice message, which stands at position 0 and is listed first.
  if (c.checked)
    expected.push_back({2601, c.label + " : 未定義の要素名 : <blink>", "<^blink>", 5, "<blink>"});
  EXPECT_EQ(page->Messages(), page->Expected(expected));
}

INSTANTIATE_TEST_SUITE_P(HChecker, HCheckerDocTypeTest, testing::ValuesIn(kDocTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The row a message was recorded by tells findings that share a code apart.
TEST_F(HCheckerTest, FindingsThatShareACodeRecordTheirOwnKeys) {
  const std::string body = "\r\n<html><head><title>t</title></head><body>";
  const struct {
    std::string page;
    int32_t code;
    std::string_view key;
  } cases[] = {
      {Page(kXhtmlTransitional, "<div><ins>x</ins></div>"), 2621, "child-not-allowed"},
      {Page(kStrict, "text<p>x</p>"), 2621, "text-not-allowed"},
      {kXhtml11 + body, 3151, "unsupported-doctype-skipped"},
      {body, 3152, "checked-as"},
      {"<!DOCTYPE foo>" + body, 3152, "checked-with-substitute"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::unique_ptr<TPage> page = Check(c.page);
    std::vector<std::string_view> keys;
    for (int32_t i = 0; i < page->errors.Count(); ++i)
      if (page->errors.Codes(i) == c.code) keys.push_back(page->errors.Defs(i).key);
    EXPECT_EQ(keys, std::vector<std::string_view>{c.key});
  }
}

TEST_F(HCheckerTest, WithoutSubstituteForNothingTheCheckIsSkipped) {
  TDataNode definitions("Root");
  definitions.SetText("<Checker><dfn><Nothing><alt></alt></Nothing></dfn></Checker>");
  const std::unique_ptr<TPage> page = Parse(R"(<p><a href="x">y</a><blink></blink></p>)");
  CheckDocument(*page->parser, page->errors, *definitions.FindNode("Checker"), {}, page->results);
  EXPECT_EQ(page->Messages(),
            page->Expected({{3151, "詳細なチェックはスキップされました", "", 0, ""}}));
  int32_t skipped = 0;
  for (int32_t i = 0; i < page->errors.Count(); ++i)
    skipped += page->errors.Defs(i).key == "check-skipped";
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(page->parser->DocTypeLabel, "Nothing");
  EXPECT_EQ(Values(page->results.Links), std::vector<std::string>{"x=href"});
}

// A page that never reached content changes nothing but the message list.
TEST_F(HCheckerTest, NotAnHtmlDocumentLeavesEverythingAsItWas) {
  // Three ways to have no content: an empty text, a document type alone and an XML declaration
  // alone.
  for (const std::string& text : {std::string(), kStrict, std::string("<?xml version=\"1.0\"?>")}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<TPage> page = Parse(text);
    const std::string label = page->parser->DocTypeLabel;
    THCheckResults& results = page->results;
    results.Checked = true;
    results.Title = "earlier";
    // The null pointers are harmless here only because nothing in this test follows them.
    results.Links.push_back({"l", nullptr});
    results.IdNames.push_back({"i", nullptr});
    results.Anchors.push_back({"a", nullptr});
    int32_t calls = 0;
    CheckDocument(
        *page->parser, page->errors, Checker(), [&calls] { ++calls; }, results);

    EXPECT_EQ(page->Messages(),
              page->Expected({{911, "このファイルはHTML文書ではありません", "", 0, ""}}));
    EXPECT_TRUE(results.Checked);
    EXPECT_EQ(results.Title, "earlier");
    EXPECT_EQ(Values(results.IdNames), std::vector<std::string>{"i"});
    EXPECT_EQ(Values(results.Anchors), std::vector<std::string>{"a"});
    // Only the size is compared, since Values would dereference the null Attribute of this link.
    EXPECT_EQ(results.Links.size(), 1u);
    EXPECT_EQ(page->parser->DocTypeLabel, label);
    // The early exit comes before the passes over the nodes, so the hook never runs.
    EXPECT_EQ(calls, 0);
  }
}

// --- What the file record takes over ----------------------------------------------

TEST_F(HCheckerTest, TitleIsTheLastTitleWithBlanksNormalized) {
  // Two title elements, and the second wins. Its line breaks, tab and blanks shrink to single
  // blanks and vanish at both ends, so "\r\n  The \t last\r\n" becomes "The last".
  const std::unique_ptr<TPage> page =
      Check(kTransitional +
            "<html><head><title>first</title><title>\r\n  The \t last\r\n</title></head></html>");
  EXPECT_EQ(page->results.Title, "The last");

  // Without tables there is no title; the record keeps what it had.
  std::unique_ptr<TPage> skipped =
      Parse(kXhtml11 + "<html><head><title>ignored</title></head></html>");
  skipped->results.Title = "earlier";
  CheckDocument(*skipped->parser, skipped->errors, Checker(), {}, skipped->results);
  EXPECT_EQ(skipped->results.Title, "earlier");
}

// A record checked again starts its lists afresh; only a title element
// replaces the title.
TEST_F(HCheckerTest, ListsAreRefilledOnEveryCheck) {
  // The old entries carry real pointers, so a list that was appended to instead of refilled would
  // show up as "old=stale" and not crash the test.
  std::unique_ptr<TPage> page =
      Parse(Page(kTransitional, R"(<p><a name="new" href="new.html">x</a></p>)"));
  THCheckResults& results = page->results;
  THAttribute stale;
  stale.Name = "stale";
  results.Title = "earlier";
  results.Links.push_back({"old", &stale});
  results.IdNames.push_back({"old", page->root.get()});
  results.Anchors.push_back({"old", page->root.get()});
  CheckDocument(*page->parser, page->errors, Checker(), {}, results);
  EXPECT_TRUE(results.Checked);
  EXPECT_EQ(results.Title, "t");
  EXPECT_EQ(Values(results.Links), std::vector<std::string>{"new.html=href"});
  // The name of the link serves as its id as well, so the same value appears among the id names
  // and the anchors.
  EXPECT_EQ(Values(results.IdNames), std::vector<std::string>{"new"});
  EXPECT_EQ(Values(results.Anchors), std::vector<std::string>{"new"});
  EXPECT_EQ(page->Messages(), page->Expected({}));

  // Assigning a new page destroys the old one, and the reference `results` with it. From here on
  // only page->results may be used.
  page = Parse(kTransitional + "<html><body><p>x</p></body></html>");
  page->results.Title = "earlier";
  CheckDocument(*page->parser, page->errors, Checker(), {}, page->results);
  EXPECT_EQ(page->results.Title, "earlier");
}

// The tables decide which attributes hold addresses, so the action of a form counts too. An href
// without a value enters the list with its own name as value, giving "href=href".
TEST_F(HCheckerTest, LinksAreEveryUriAttributeInDocumentOrder) {
  const std::unique_ptr<TPage> page =
      Check(kTransitional +
            R"(<html><head><title>t</title><link href="s.css" rel="stylesheet"></head>)"
            R"(<body background="bg.gif"><p><a href="a.html">x</a><img src="i.gif" alt="">)"
            R"(<a href>y</a></p><form action="f.cgi"><p>z</p></form></body></html>)");
  EXPECT_EQ(Values(page->results.Links),
            (std::vector<std::string>{"s.css=href", "bg.gif=background", "a.html=href", "i.gif=src",
                                      "href=href", "f.cgi=action"}));
}

// The same page as above under a type without tables. The action is no longer listed, nor is the
// href of the link element in the head; an img without src adds nothing.
TEST_F(HCheckerTest, WithoutTablesLinksAreHrefSrcAndBackground) {
  const std::unique_ptr<TPage> page =
      Check(kXhtml11 +
            R"(<html><head><title>t</title><link href="s.css" rel="stylesheet" /></head>)"
            R"(<body background="bg.gif"><p><a href="a.html">x</a><img src="i.gif" alt="" />)"
            R"(<a href>y</a><img alt="" /></p><form action="f.cgi"><p>z</p></form></body></html>)");
  EXPECT_EQ(
      Values(page->results.Links),
      (std::vector<std::string>{"bg.gif=background", "a.html=href", "i.gif=src", "href=href"}));
}

// --- id and name values ----------------------------------------------------------

TEST_F(HCheckerTest, IdAndNameValuesShareOneNameSpace) {
  // Each part tests one rule: x is used three times, p and q disagree on one element, r agrees
  // with itself, X differs from x in case only, and f is the name of a font element, which doesn't
  // count.
  const std::unique_ptr<TPage> page =
      Check(Page(kTransitional,
                 R"(<p><a name="x">1</a></p><div id="x">2</div><p><span id="x">3</span>)"
                 R"(<a id="p" name="q">4</a><a id="r" name="r">5</a><img name="m" src="i" alt="">)"
                 R"(<span id="X">6</span><a name="n">7</a><font name="f">8</font></p>)"));
  const std::string duplicate = "id/name属性値の重複 - \"x\"";
  // All three holders of x are reported, the first included. The code filter leaves out other
  // findings on this page.
  EXPECT_EQ(page->Messages({2641, 2642}),
            page->Expected({{2641, duplicate, R"(<a name=^"x")", 3, "<a>"},
                            {2641, duplicate, R"(<div id=^"x")", 3, "<div>"},
                            {2641, duplicate, R"(<span id=^"x")", 3, "<span>"},
                            {2642, "同一要素でid属性値とname属性値が一致していません",
                             R"(<a id="p" name="q">)", 19, "<a>"}}));
  // A duplicate is listed once, an id and name that agree give one entry, and the pair p and q
  // gives none.
  EXPECT_EQ(Values(page->results.IdNames), (std::vector<std::string>{"x", "r", "m", "X", "n"}));
  // m is missing here: the name of an image is an id name but not a place to jump to.
  EXPECT_EQ(Values(page->results.Anchors), (std::vector<std::string>{"x", "r", "X", "n"}));
  // The single entry for a duplicate belongs to its first holder in the document.
  EXPECT_EQ(page->results.IdNames[0].Element->Name, "a");
}

// The name still takes part in the shared name space, so only the second list differs from HTML.
TEST_F(HCheckerTest, InXhtmlOnlyIdsAreAnchors) {
  const std::unique_ptr<TPage> page =
      Check(Page(kXhtmlTransitional, R"(<p><a name="n">1</a><a id="i">2</a></p>)"));
  EXPECT_EQ(Values(page->results.IdNames), (std::vector<std::string>{"n", "i"}));
  EXPECT_EQ(Values(page->results.Anchors), std::vector<std::string>{"i"});
}

// --- Every pass over the page ---------------------------------------------------------

TEST_F(HCheckerTest, KeepAliveRunsOnceEvery256NodesInEachPass) {
  std::string body;
  // Each paragraph adds at least an element, a text and a comment, so 200 of them pass the 512
  // nodes asserted below.
  for (int i = 0; i < 200; ++i) body += R"(<p id="a)" + std::to_string(i) + R"(">x<!-- c --></p>)";
  // One type with tables and one without: both are expected to make two passes.
  for (const std::string& docType : {kStrict, kXhtml11}) {
    SCOPED_TRACE(docType);
    int32_t calls = 0;
    const std::unique_ptr<TPage> page = Check(Page(docType, body), [&calls] { ++calls; });
    const auto nodes = static_cast<int32_t>(page->parser->Nodes().size());
    ASSERT_GE(nodes, 512);
    // The division is done before the doubling because each pass counts from zero. With 700 nodes,
    // 700 / 256 is 2 and the hook runs 4 times, not 5 as 1400 / 256 would give.
    EXPECT_EQ(calls, 2 * (nodes / 256));
  }
}

// Pages of several types checked on several threads through one book, each
// thread starting with another type, find what each page finds alone.
TEST_F(HCheckerTest, ThreadsShareOneBookAcrossDocumentTypes) {
  const std::string body = R"(<p id="a"><font>x</font><br clear="all"><q>y</p>)";
  const std::vector<std::string> pages = {Page(kStrict, body), Page(kTransitional, body),
                                          Page(kXhtmlTransitional, body)};
  std::vector<std::vector<Msg>> alone;
  // The reference results are made without a book and before any thread starts.
  for (const std::string& page : pages) alone.push_back(Check(page)->Messages());
  constexpr size_t kThreads = 3, kRounds = 20;
  THRuleBook book;
  // Sized before the threads start, so each thread appends only to its own inner vector and no
  // lock is needed.
  std::vector<std::vector<std::vector<Msg>>> found(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < kRounds * pages.size(); ++i)
        found[t].push_back(Check(pages[(t + i) % pages.size()], {}, &book)->Messages());
    });
  // The results may be read only after the join. Comparing here also keeps ASSERT_EQ, which
  // returns from the function it stands in, out of the threads.
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < found[t].size(); ++i)
      ASSERT_EQ(found[t][i], alone[(t + i) % pages.size()]) << "thread " << t << ", page " << i;
}

// Deep nesting must not exhaust the stack, and neither the inclusion test
// along a chain of ins elements nor the duplicate search may cost the square
// of the page.
TEST_F(HCheckerTest, DeepAndLargePagesStayLinear) {
  // The sizes are chosen so that work per pair would be felt: 100000 nested elements or 20000 ids
  // squared run to billions or hundreds of millions of steps.
  const int32_t outside = 500, inside = 100000, ids = 20000;
  std::string text = kTransitional + "<html>";
  for (int32_t i = 0; i < outside; ++i) text += "<ins>";
  text += "<body>";
  for (int32_t i = 0; i < inside; ++i) text += "<ins>";
  for (int32_t i = 0; i < ids; ++i) text += "<p id=\"v" + std::to_string(i) + "\">x</p>";
  // Repeats the first id only after all the others, so finding the pair needs a search across the
  // whole page.
  text += "<p id=\"v0\">again</p>";
  for (int32_t i = 0; i < inside; ++i) text += "</ins>";
  text += "</body>";
  for (int32_t i = 0; i < outside; ++i) text += "</ins>";
  text += "</html>";

  const std::unique_ptr<TPage> page = Check(text);
  std::map<int32_t, int32_t> counts;
  // Counted by code, because comparing positions and texts of some five hundred messages would add
  // nothing.
  for (const Msg& m : page->Messages()) ++counts[m.code];
  // Only the ins elements above body lack it; body itself may not stand in ins.
  EXPECT_EQ(counts, (std::map<int32_t, int32_t>{{2623, outside}, {2621, 1}, {2641, 2}}));
  // v0 stands on two paragraphs but is listed once, so the size equals the number of distinct ids.
  EXPECT_EQ(page->results.IdNames.size(), static_cast<size_t>(ids));
}

// --- The message table ------------------------------------------------------------

TEST(HCheckerMessagesTest, KeysAreUniqueAndTextsDistinct) {
  std::set<std::string_view> keys, texts;
  for (const TMessageDef& m : kCheckerMessages) {
    EXPECT_TRUE(keys.insert(m.key).second) << m.key;
    EXPECT_TRUE(texts.insert(m.text).second) << m.text;
  }
}

}  // namespace
}  // namespace tarvel
