#include "defs/TextResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parse/HElement.h"
#include "parse/RegExp.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// The order matters: the element counts in ElementTables are matched to these names by position.
const char* const kSupported[] = {"HTML4.01Strict", "HTML4.01Transitional", "HTML4.01Frameset",
                                  "XHTML1.0Strict", "XHTML1.0Transitional", "XHTML1.0Frameset"};

// Holds the parsed definitions as a static tree, so the large text is parsed once for the suite
// and not again for each test. Tests must leave the tree unchanged, or the outcome would depend on
// the order in which they run.
class CheckerDefinitionsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new TDataNode("Root");
    tree_->SetText(TextResourceCheckers());
  }
  static void TearDownTestSuite() { delete tree_; }

  static const TDataNode& Dfn() { return *tree_->FindNode("Checker\\dfn"); }
  static std::string Read(const std::string& path) { return tree_->ReadValue("Checker\\" + path); }
  // Tells a missing node from one with an empty value, which a comparison of the value with ""
  // does not show by itself.
  static bool Exists(const std::string& path) { return tree_->Exists("Checker\\" + path); }

  // The names of a set such as "(a|b)", in order.
  static std::vector<std::string> SetNames(const std::string& set) {
    std::vector<std::string> names;
    std::string name;
    // The opening bracket is skipped, and the closing one ends the last name just as a bar ends
    // the others: "(a|b)" stores a at the bar and b at the bracket. The caller must pass text that
    // starts with a bracket.
    for (char c : set.substr(1)) {
      if (c == '|' || c == ')') {
        names.push_back(name);
        name.clear();
      } else {
        name += c;
      }
    }
    return names;
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static TDataNode* tree_;
};

TDataNode* CheckerDefinitionsTest::tree_ = nullptr;

TEST_F(CheckerDefinitionsTest, ReadsBackToTheSameText) {
  // Parsing and writing back must give the same text, so no line, value or order is lost in the
  // tree that the other tests rely on.
  EXPECT_EQ(tree_->Text(), TextResourceCheckers());
}

TEST_F(CheckerDefinitionsTest, DocumentTypesInRecognitionOrder) {
  // The order is part of the behaviour, because recognition stops at the first type that fits. The
  // general types UnknownXHTML and UnknownHTML must follow the exact ones, and "Nothing" must come
  // last since it accepts whatever is left.
  const std::vector<std::string> expected = {
      "HTML3.2",          "HTML4.01Frameset",     "HTML4.01Transitional", "HTML4.01Strict",
      "HTML4.0Frameset",  "HTML4.0Transitional",  "HTML4.0Strict",        "XHTML1.0Frameset",
      "XHTML1.0Transitional", "XHTML1.0Strict",   "XHTML1.1",             "XHTMLBasic",
      "UnknownXHTML",     "UnknownHTML",          "Nothing"};
  std::vector<std::string> keys;
  for (int32_t i = 0; i < Dfn().Count(); ++i) keys.push_back(Dfn().Items(i)->Name());
  EXPECT_EQ(keys, expected);

  // The node exists but is empty, which differs from having none, as HTML4.01Strict does below.
  EXPECT_TRUE(Exists("dfn\\XHTML1.1\\alt"));
  EXPECT_EQ(Read("dfn\\XHTML1.1\\alt"), "");
  EXPECT_FALSE(Exists("dfn\\Nothing\\V"));
  EXPECT_FALSE(Exists("dfn\\Nothing\\FPI"));
  // A type without element tables of its own can point to a supported one: "Nothing" to
  // HTML4.01Transitional, HTML4.0Strict to HTML4.01Strict.
  EXPECT_EQ(Read("dfn\\Nothing\\alt"), "HTML4.01Transitional");
  EXPECT_FALSE(Exists("dfn\\HTML4.01Strict\\alt"));
  EXPECT_EQ(Read("dfn\\HTML4.0Strict\\alt"), "HTML4.01Strict");
  EXPECT_EQ(Read("dfn\\HTML4.01Frameset\\V"), "HTML 4.01 Frameset");
  // With no strict pattern, a declaration of this type cannot count as correctly written.
  EXPECT_FALSE(Exists("dfn\\UnknownHTML\\FPI\\S"));
}

// The first type whose recognition pattern is found names the declaration;
// its strict pattern then says whether the declaration is written correctly.
TEST_F(CheckerDefinitionsTest, RecognisesTheDeclarations) {
  // Recognition ignores case but the strict pattern does not, so the lower-case "dtd html 4.01
  // transitional" is recognised and yet not strict. The strict patterns allow some freedom of
  // their own: "<!doctype html public" with single quotes passes for HTML 4.01 Frameset. For XHTML
  // 1.0 Strict, "HTML" in capitals after DOCTYPE is enough to fail. An XHTML version without an
  // entry lands in UnknownXHTML.
  const struct {
    const char* doctype;
    const char* key;
    bool strictMatch;
  } cases[] = {
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">)",
       "HTML4.01Strict", true},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">)",
       "HTML4.01Transitional", true},
      {R"(<!doctype html public '-//W3C//DTD HTML 4.01 Frameset//EN'>)", "HTML4.01Frameset", true},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN">)", "HTML4.0Strict", true},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">)", "HTML3.2", true},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//dtd html 4.01 transitional//EN">)",
       "HTML4.01Transitional", false},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)",
       "XHTML1.0Strict", true},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)",
       "XHTML1.0Transitional", true},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Frameset//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd">)",
       "XHTML1.0Frameset", true},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)",
       "XHTML1.1", true},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML Basic 1.0//EN" "http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd">)",
       "XHTMLBasic", true},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)",
       "XHTML1.0Strict", false},
      {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 2.0//EN">)", "UnknownXHTML", false},
      {"<!DOCTYPE html>", "UnknownHTML", false},
      {"<!DOCTYPE svg>", "Nothing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doctype);
    std::string key;
    // The loop ends as soon as key is set, which makes the first fitting type win.
    for (int32_t i = 0; i < Dfn().Count() && key.empty(); ++i) {
      const TDataNode* type = Dfn().Items(i);
      // A type without an FPI node has no pattern to fail and is taken at once. This is how
      // "<!DOCTYPE svg>" ends up as "Nothing" after the patterns before it have failed.
      if (!type->Exists("FPI") || RegexMatches(type->ReadValue("FPI\\R"), true, c.doctype))
        key = type->Name();
    }
    EXPECT_EQ(key, c.key);
    const std::string strict = "dfn\\" + key + "\\FPI\\S";
    // Exists comes first so that a type without a strict pattern gives false and no missing
    // pattern is run.
    EXPECT_EQ(Exists(strict) && RegexMatches(Read(strict), false, c.doctype), c.strictMatch);
  }
}

TEST_F(CheckerDefinitionsTest, ElementTables) {
  // Strict, Transitional and Frameset have 77, 89 and 91 elements, and the numbers are the same
  // for HTML 4.01 and XHTML 1.0.
  const int32_t counts[] = {77, 89, 91, 77, 89, 91};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kSupported[i]);
    const std::string type = std::string("dfn\\") + kSupported[i];
    EXPECT_EQ(Read(type + "\\support"), "True");
    EXPECT_EQ(tree_->FindNode("Checker\\" + type + "\\Elements")->Count(), counts[i]);
  }
  const std::string strict = "dfn\\HTML4.01Strict\\Elements\\";
  const std::string loose = "dfn\\HTML4.01Transitional\\Elements\\";
  // The bars are part of the search so that "u" is found as a whole name and not inside "ul" or
  // "button". This works for names that are neither first nor last in the set.
  EXPECT_EQ(Read(strict + "p\\contents\\C").find("|u|"), std::string::npos);
  EXPECT_NE(Read(loose + "p\\contents\\C").find("|u|"), std::string::npos);
  EXPECT_EQ(Read("dfn\\HTML4.01Frameset\\Elements\\ins\\contents\\+"), "(body)");
  EXPECT_EQ(Read("dfn\\HTML4.01Strict\\Elements\\del\\contents\\+"), "(body)");
  // The HTML tables carry this extra rule for ins and del as a separate node; the XHTML table has
  // no such node for ins.
  EXPECT_FALSE(Exists("dfn\\XHTML1.0Frameset\\Elements\\ins\\contents\\+"));
  EXPECT_EQ(Read("dfn\\XHTML1.0Strict\\Elements\\html\\attlist\\xmlns\\type"), "%URI");
  EXPECT_EQ(Read("dfn\\XHTML1.0Strict\\Elements\\html\\attlist\\xmlns\\value"),
            "http://www.w3.org/1999/xhtml");
  EXPECT_FALSE(Exists("dfn\\XHTML1.0Transitional\\Elements\\html\\attlist\\version"));
  EXPECT_EQ(Read(loose + "html\\attlist\\version\\value"),
            "-//W3C//DTD HTML 4.01 Transitional//EN");
  EXPECT_EQ(Read(strict + "br\\contents\\C"), "empty");
  // F and O agree with HTML 4.01, where the end tag of br is forbidden and that of li is optional.
  EXPECT_EQ(Read(strict + "br\\contents\\T"), "F");
  EXPECT_EQ(Read(strict + "li\\contents\\T"), "O");
  // An element may exclude itself: a link must not contain another link, and noframes below
  // follows the same pattern.
  EXPECT_EQ(Read(strict + "a\\contents\\-"), "(a)");
  EXPECT_TRUE(Exists(strict + "div\\contents\\-"));
  EXPECT_EQ(Read(strict + "table\\contents\\C"), "(caption|col|colgroup|thead|tfoot|tbody|tr)");
  // In HTML the form is left out of its own content set, while the XHTML set names it.
  EXPECT_EQ(Read(strict + "form\\contents\\C").find("|form|"), std::string::npos);
  EXPECT_NE(Read("dfn\\XHTML1.0Strict\\Elements\\form\\contents\\C").find("|form|"),
            std::string::npos);
  EXPECT_EQ(Read(strict + "script\\contents\\C"), "%script;");
  EXPECT_EQ(Read(loose + "style\\contents\\C"), "#pcdata");
  // The blank at the end belongs to the stored text. Values are compared untrimmed, and the loose
  // table has the same type without the blank.
  EXPECT_EQ(Read(strict + "td\\attlist\\char\\type"), "%Character; ");
  EXPECT_EQ(Read(loose + "td\\attlist\\char\\type"), "%Character;");
  EXPECT_EQ(Read(loose + "form\\attlist\\method\\type"), "(get|post)");
  // The quotation marks are part of the stored value here, whereas the value of xmlns above has
  // none.
  EXPECT_EQ(Read(loose + "form\\attlist\\enctype\\value"),
            "\"application/x-www-form-urlencoded\"");
  EXPECT_EQ(Read("dfn\\HTML4.01Frameset\\Elements\\noframes\\contents\\-"), "(noframes)");

  const TDataNode* pre = tree_->FindNode("Checker\\dfn\\XHTML1.0Strict\\Elements\\pre\\attlist");
  std::vector<std::string> attributes;
  // Attributes are compared in order, so the tree has to keep them as the data lists them.
  for (int32_t i = 0; i < pre->Count(); ++i) attributes.push_back(pre->Items(i)->Name());
  EXPECT_EQ(attributes, (std::vector<std::string>{"id", "class", "style", "title", "lang",
                                                  "xml:lang", "xml:space", "dir", "onclick",
                                                  "ondblclick", "onmousedown", "onmouseup",
                                                  "onmouseover", "onmousemove", "onmouseout",
                                                  "onkeypress", "onkeydown", "onkeyup"}));
}

// Every name in a content or exclusion set is an element of the same table,
// and every element has the fields the validator reads.
TEST_F(CheckerDefinitionsTest, SetsNameOnlyElementsOfTheirTable) {
  for (const char* key : kSupported) {
    const TDataNode* elements = Dfn().FindNode(std::string(key) + "\\Elements");
    for (int32_t i = 0; i < elements->Count(); ++i) {
      const TDataNode* element = elements->Items(i);
      SCOPED_TRACE(std::string(key) + " " + element->Name());
      // The element's name is stored twice, as the node's name and as its value, and the two must
      // agree.
      EXPECT_EQ(element->Value, element->Name());
      // These are assertions that end the test, because an element lacking a field makes the table
      // unusable for the checks that follow.
      ASSERT_TRUE(element->Exists("contents\\T"));
      ASSERT_TRUE(element->Exists("contents\\-"));
      ASSERT_TRUE(element->Exists("attlist"));
      for (const char* field : {"contents\\C", "contents\\-"}) {
        const std::string set = element->ReadValue(field);
        // A content may also be a keyword such as "empty", "%script;" or "#pcdata", which names no
        // elements and is passed over. The test for an empty text must come first, since front()
        // on an empty string is undefined.
        if (set.empty() || set.front() != '(') continue;
        // "#pcdata" may stand among the names of a set; it means character data and has no entry
        // in the table.
        for (const std::string& name : SetNames(set))
          EXPECT_TRUE(name == "#pcdata" || elements->Exists(name)) << field << " names " << name;
      }
    }
  }
}

TEST_F(CheckerDefinitionsTest, DatatypePatterns) {
  const TDataNode* common = tree_->FindNode("Checker\\datatype\\Common");
  ASSERT_EQ(common->Count(), 26);
  for (int32_t i = 0; i < common->Count(); ++i) {
    SCOPED_TRACE(common->Items(i)->Name());
    EXPECT_NO_THROW(RegexFindFirst(common->Items(i)->ReadValue("Reg"), false, "x"));
  }
  const struct {
    const char* type;
    const char* value;
    bool matches;
  } cases[] = {
      {"%Length;", "50%", true},  {"%Length;", "50", true},       {"%Length;", "50px", false},
      {"ID", "a-1_b:c.d", true},  {"ID", "1a", false},            {"IDREFS", "a b  c", true},
      {"NMTOKENS", "a b", true},  {"NMTOKENS", "a b c", false},   {"%Color;", "#A0b1C2", true},
      {"%Color;", "Reddish", false}, {"%Color;", "#12345", false}, {"%OLStyle;", "I", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    const std::string path = std::string("datatype\\Common\\") + c.type;
    EXPECT_EQ(RegexMatches(Read(path + "\\Reg"), tree_->ReadBool("Checker\\" + path + "\\igCase"),
                           c.value),
              c.matches);
  }
}

TEST(TextResourcesTest, SettingsTreeAsStartUpBuildsIt) {
  const std::unique_ptr<TDataNode> root = InitSettingsTree();
  EXPECT_EQ(root->Name(), "Root");
  // Both branches must hold the same values at the start, so the loop runs the same checks on the
  // defaults and on the current settings.
  for (const char* branch : {"Settings\\default\\", "Settings\\current\\"}) {
    SCOPED_TRACE(branch);
    const std::string b = branch;
    EXPECT_EQ(root->ReadValue(b + "Ext\\HTML"), "htm;html;shtml");
    EXPECT_EQ(root->ReadValue(b + "Ext\\Text"), "txt;text;css;cgi;js");
    EXPECT_EQ(root->ReadValue(b + "Ext\\Image"), "jpg;jpeg;png;gif");
    EXPECT_EQ(root->ReadValue(b + "Ext\\Exclude"), "bak");
    EXPECT_EQ(root->ReadValue(b + "H4EndTag\\Sw"), "False");
    // The value is empty, so its presence is checked separately; the comparison after it would not
    // prove that the node is there.
    EXPECT_TRUE(root->Exists(b + "H4EndTag\\Report"));
    EXPECT_EQ(root->ReadValue(b + "H4EndTag\\Report"), "");
  }
  // Comparing the whole text also covers nodes not listed above. It works because Text gives what
  // lies under a node and not its own name, which differs between the two.
  EXPECT_EQ(root->FindNode("Settings\\current")->Text(),
            root->FindNode("Settings\\default")->Text());
}

}  // namespace
}  // namespace tarvel
