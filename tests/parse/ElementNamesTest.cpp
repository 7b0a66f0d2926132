#include "parse/ElementNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarvel {
namespace {

// Every known name finds its own id, and ids are 1 to kCount without gaps.
TEST(ElementNamesTest, EveryKnownNameHasItsOwnId) {
  std::set<std::string_view> names;
  for (int32_t id = 1; id <= TElementNames::kCount; ++id) {
    const std::string_view name = TElementNames::Name(id);
    EXPECT_EQ(TElementNames::Id(name), id) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(TElementNames::kCount));
}

TEST(ElementNamesTest, OtherNamesHaveNone) {
  for (const char* name : {"", "DIV", "Div", "h7", "blink", "tablex", "t", "a "})
    EXPECT_EQ(TElementNames::Id(name), 0) << name;
  EXPECT_EQ(TElementNames::Id(std::string_view("p\0", 2)), 0);
  EXPECT_NE(TElementNames::Id("p"), 0);
}

}  // namespace
}  // namespace tarvel
