#include "defs/H5Formats.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel {
namespace {

struct FormatCase {
  const char* text;
  bool valid;
};

// Each form the time element takes, and the near misses of each.
TEST(H5FormatsTest, TimeDatetimeTakesEveryFormOfTheStandardAndNoNearMiss) {
  const FormatCase cases[] = {
      {"2020-01-02", true},        {"2020-02-29", true},        {"2019-02-29", false},
      {"2000-02-29", true},        {"1900-02-29", false},       {"2020-13-01", false},
      {"2020-04-31", false},       {"0000-01-01", false},       {"12020-01-01", true},
      {"20-01-01", false},         {"2020-01", true},           {"2020", true},
      {"202", false},              {"01-02", true},             {"--02-29", true},
      {"-02-29", false},           {"02-30", false},            {"12:30", true},
      {"23:59:59.999", true},      {"24:00", false},            {"12:60", false},
      {"12:30:00.1234", false},    {"12:30:", false},           {"2020-01-02T10:00", true},
      {"2020-01-02 10:00:00.5", true}, {"2020-01-02T10:00Z", true}, {"2020-01-02T10:00+09:00", true},
      {"2020-01-02T10:00-0130", true}, {"2020-01-02T10:00+24:00", false}, {"Z", true},
      {"+05:30", true},            {"2020-W01", true},          {"2020-W53", true},
      {"2020-W00", false},         {"2020-W54", false},         {"PT1H", true},
      {"P2DT3H4M5.5S", true},      {"P1D", true},               {"P", false},
      {"PT", false},               {"P1H", false},              {"1h 30m", true},
      {"1w 2d 3h 4m 5.25s", true}, {"1.5h", false},             {"1h 2h", false},
      {"  2020-01-02  ", true},    {"tomorrow", false},         {"", false},
      {"2020-01-02T", false},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(IsTimeDatetime(c.text), c.valid) << c.text;
}

TEST(H5FormatsTest, InsAndDelTakeADateOrADateAndTimeWithItsZone) {
  const FormatCase cases[] = {{"2020-01-02", true},         {"2020-01-02T10:00Z", true},
                              {"2020-01-02 10:00+09:00", true}, {"2020-01-02T10:00", false},
                              {"12:00", false},             {"2020-01", false}};
  for (const FormatCase& c : cases) EXPECT_EQ(IsDateOrGlobalDatetime(c.text), c.valid) << c.text;
}

TEST(H5FormatsTest, CoordsCountTheirIntegers) {
  EXPECT_TRUE(IsCoords("5,5,3", 3, false));
  EXPECT_TRUE(IsCoords("-1,0,3,4", 4, false));
  EXPECT_FALSE(IsCoords("1,2,3", 4, false));
  EXPECT_FALSE(IsCoords("1.5,2,3", 3, false));
  EXPECT_FALSE(IsCoords("1,,3", 3, false));
  EXPECT_FALSE(IsCoords("1, 2, 3", 3, false));
  EXPECT_TRUE(IsCoords("1,2,3,4,5,6,7,8", 6, true));
  EXPECT_FALSE(IsCoords("1,2,3,4,5,6,7", 6, true));
  EXPECT_FALSE(IsCoords("1,2,3,4", 6, true));
  EXPECT_FALSE(IsCoords("", 3, false));
}

TEST(H5FormatsTest, JsonIsReadByItsGrammarAndDeepNestingDoesNotRecurse) {
  const FormatCase cases[] = {
      {R"({"imports": {"a": "./a.js"}, "scopes": {}})", true},
      {R"( [1, -2.5e3, true, false, null, "a\"b\u00e9"] )", true},
      {"{}", true},          {"[]", true},          {"0", true},
      {"{imports: 1}", false}, {"{\"a\": 1,}", false}, {"[1 2]", false},
      {"01", false},         {"\"a", false},        {"{\"a\"}", false},
      {"[\"\t\"]", false},   {"", false},           {"{} {}", false},
      {"\f{}", false},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(IsJson(c.text), c.valid) << c.text;
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(IsJson(deep));
  EXPECT_FALSE(IsJson(std::string(200000, '[')));
}

TEST(H5FormatsTest, ScriptWithSourceHoldsOnlyBlanksAndComments) {
  EXPECT_TRUE(IsScriptComments(""));
  EXPECT_TRUE(IsScriptComments("\n  // note\n/* a\nb */ \t"));
  EXPECT_TRUE(IsScriptComments("// to the end"));
  EXPECT_FALSE(IsScriptComments("run()"));
  EXPECT_FALSE(IsScriptComments("/* open"));
  EXPECT_FALSE(IsScriptComments("// a\nrun()"));
}

}  // namespace
}  // namespace tarvel
