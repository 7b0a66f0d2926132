#include "defs/H5Definitions.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

namespace tarvel {
namespace {

// A typing slip in the table would silently let an element in anywhere or
// nowhere: every name a row gives must be a category or an element.
TEST(H5DefinitionsTest, TheBuiltInTableNamesOnlyCategoriesAndElementsItDefines) {
  const TH5Definitions& table = Html5Definitions();
  ASSERT_GT(table.Elements().size(), 110u);
  const std::set<std::string> categories = {"flow",     "phrasing", "interactive", "heading",
                                            "sectioning", "metadata", "embedded"};
  for (const auto& [name, row] : table.Elements()) {
    for (const TH5Category& category : row.Categories)
      EXPECT_TRUE(categories.contains(category.Name)) << name << " cat " << category.Name;
    for (const auto* list : {&row.Allowed, &row.Excluded, &row.Parents})
      for (const std::string& rule : *list)
        for (const std::string& word : {rule.substr(0, rule.find('/')), rule.substr(rule.find('/') + 1)})
          EXPECT_TRUE(categories.contains(word) || table.Element(word) != nullptr) << name << ": " << word;
    if (!row.Needs.empty()) {
      EXPECT_NE(table.Element(row.Needs), nullptr) << name;
    }
    EXPECT_EQ(table.ObsoleteElement(name), nullptr) << name << " is both defined and obsolete";
  }
}

TEST(H5DefinitionsTest, RowsReadIntoRulesAndObsoleteAttributesFallBackToEveryElement) {
  const TH5Definitions& table = Html5Definitions();
  const TH5Element& img = *table.Element("img");
  ASSERT_NE(img.Attribute("alt"), nullptr);
  EXPECT_TRUE(img.Attribute("alt")->Required);
  EXPECT_EQ(img.Attribute("srcset")->Kind, TH5ValueKind::Srcset);
  EXPECT_TRUE(img.Attribute("src")->IsLink());
  const TH5Attribute& type = *table.Element("input")->Attribute("type");
  EXPECT_EQ(type.Kind, TH5ValueKind::Keywords);
  EXPECT_NE(std::find(type.Keywords.begin(), type.Keywords.end(), "datetime-local"), type.Keywords.end());
  EXPECT_EQ(table.GlobalAttribute("dir")->Keywords, (std::vector<std::string>{"ltr", "rtl", "auto"}));
  EXPECT_EQ(table.GlobalAttribute("translate")->Keywords.back(), "");
  EXPECT_EQ(*table.ObsoleteAttribute("td", "align"), "CSS");
  EXPECT_EQ(*table.ObsoleteAttribute("a", "name"), "近くの要素のid属性");
  EXPECT_EQ(table.ObsoleteAttribute("img", "alt"), nullptr);
  EXPECT_EQ(*table.ObsoleteElement("tt"), "<kbd>、<var>、<code>または<samp>要素");
  EXPECT_TRUE(table.HasTakenPrefix("data-x"));
  EXPECT_FALSE(table.HasTakenPrefix("data-"));
  const TH5Category& interactive = table.Element("input")->Categories.back();
  EXPECT_EQ(interactive.Attribute, "type");
  EXPECT_EQ(interactive.Unless, "hidden");
}

TEST(H5DefinitionsTest, ConditionRowsReadIntoTheRulesOfTheirElement) {
  const TH5Definitions table(
      "element a content=phrasing\nelement img content=empty\nelement input content=empty\n"
      "default input type text\n"
      "only input checked type=checkbox|radio parent=label\n"
      "needs input alt type!=\"\"|text\n"
      "order input min:0<=value<max\n"
      "ancestor img ismap a href\n"
      "empty-when a !href\n");
  const TH5Element& input = *table.Element("input");
  EXPECT_EQ(*input.Default("type"), "text");
  ASSERT_EQ(input.AttributeRules.size(), 2u);
  const TH5AttributeRule& only = input.AttributeRules[0];
  EXPECT_EQ(only.Rule, TH5AttributeRule::TRule::Only);
  EXPECT_EQ(only.Attributes, std::vector<std::string>{"checked"});
  ASSERT_EQ(only.When.size(), 2u);
  EXPECT_EQ(only.When[0].Test, TH5Condition::TTest::ValueIn);
  EXPECT_EQ(only.When[0].Values, (std::vector<std::string>{"checkbox", "radio"}));
  EXPECT_EQ(only.When[1].Test, TH5Condition::TTest::ParentIn);
  const TH5Condition& notIn = input.AttributeRules[1].When[0];
  EXPECT_EQ(notIn.Test, TH5Condition::TTest::ValueNotIn);
  EXPECT_EQ(notIn.Values, (std::vector<std::string>{"", "text"}));
  ASSERT_EQ(input.OrderRules.size(), 2u);
  EXPECT_EQ(input.OrderRules[0].First.Default, "0");
  EXPECT_FALSE(input.OrderRules[0].Strict);
  EXPECT_EQ(input.OrderRules[1].Second.Attribute, "max");
  EXPECT_TRUE(input.OrderRules[1].Strict);
  const TH5Element& img = *table.Element("img");
  const TH5Element& a = *table.Element("a");
  ASSERT_EQ(img.AncestorRules.size(), 1u);
  ASSERT_EQ(a.AncestorMarks.size(), 1u);
  EXPECT_EQ(img.AncestorRules[0].Mark, a.AncestorMarks[0].Mark);
  EXPECT_EQ(a.AncestorMarks[0].Attribute, "href");
  EXPECT_EQ(a.EmptyWhen[0].Test, TH5Condition::TTest::Absent);
}

TEST(H5DefinitionsTest, ARowThatCannotBeReadNamesItsLine) {
  const char* bad[] = {
      "element",                          // no name
      "element p content=",               // empty content
      "element p colour=red",             // unknown field
      "element p attrs=x:colour",         // unknown value type
      "element p flow",                   // field without "="
      "element p\nelement p",             // twice
      "obsolete-element center",          // no replacement
      "tag p",                            // unknown row
      "only p title",                     // no condition
      "only q title lang",                // no row for the element
      "element p\nvalue p title colour lang",  // unknown value type
      "element p\norder p title",         // no "<"
      "element p\norder p <=title",       // empty term
      "element p\nneeds p title =x",      // condition without name
      "element p\nancestor p - div",      // too short
  };
  for (const char* text : bad) {
    const std::string table = std::string("# comment\n") + text;
    try {
      TH5Definitions definitions(table);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const E_TH5Definitions_BadRow& error) {
      EXPECT_NE(std::string(error.what()).find("row "), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tarvel
