#include "parse/LineCounter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace tarvel {
namespace {

struct PlaceCase {
  const char* name;
  std::string text;
  int32_t offset;
  TTextPlace place;
  std::string line;
};

// clang-format off
const PlaceCase kPlaceCases[] = {
    {"StartOfText", "ab\r\ncd", 0, {1, 1}, "ab"},
    {"InFirstLine", "ab\r\ncd", 1, {1, 2}, "ab"},
    {"OnTheCrOfCrLf", "ab\r\ncd", 2, {1, 3}, "ab"},
    {"OnTheLfOfCrLfIsWhereTheBreakStarts", "ab\r\ncd", 3, {1, 3}, "ab"},
    {"AfterCrLf", "ab\r\ncd", 4, {2, 1}, "cd"},
    {"AfterLf", "ab\ncd", 4, {2, 2}, "cd"},
    {"AfterLoneCr", "ab\rcd", 4, {2, 2}, "cd"},
    {"LfCrIsTwoBreaks", "a\n\rb", 3, {3, 1}, "b"},
    {"CrCrLfIsTwoBreaks", "a\r\r\nb", 4, {3, 1}, "b"},
    {"EmptyLines", "a\r\n\r\n\r\nb", 7, {4, 1}, "b"},
    {"EmptyLineItself", "a\r\n\r\nb", 3, {2, 1}, ""},
    {"MultiByteCharactersCountOnce", "日本語x", 9, {1, 4}, "日本語x"},
    {"MultiByteAfterBreak", "ab\r\n日本x\r\nz", 10, {2, 3}, "日本x"},
    {"ACutOffSequenceCountsOnce", "x\xE6\x97\ny\xFFz", 3, {1, 3}, "x\xE6\x97"},
    {"AByteThatIsNoUtf8CountsOnce", "x\xE6\x97\ny\xFFz", 6, {2, 3}, "y\xFFz"},
    {"OffsetInsideASequence", "日本", 4, {1, 3}, "日本"},
    {"FarFromTheStart", std::string(300, 'a') + "\r\n" + std::string(300, 'b') + "\rc\nd", 607,
     {4, 2}, "d"},
    {"FarInOneLine", std::string(1000, 'a') + "日", 1003, {1, 1002}, std::string(1000, 'a') + "日"},
    {"OffsetAtTheEnd", "ab\r\ncd", 6, {2, 3}, "cd"},
    {"OffsetPastTheEnd", "ab\r\ncd", 99, {2, 3}, "cd"},
    {"EndAfterAFinalBreak", "ab\r\n", 4, {2, 1}, ""},
    {"NegativeOffset", "ab", -5, {1, 1}, "ab"},
    {"EmptyText", "", 0, {1, 1}, ""},
};
// clang-format on

class LineCounterTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(LineCounterTest, PlaceAndLineOfAnOffset) {
  const PlaceCase& c = GetParam();
  TLineCounter lines(c.text);
  EXPECT_EQ(lines.At(c.offset), c.place);
  EXPECT_EQ(lines.Line(), c.line);
}

INSTANTIATE_TEST_SUITE_P(LineCounter, LineCounterTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineCounterSequenceTest, OneCounterAnswersOffsetsInAnyOrder) {
  const std::string text = "ab\r\n日本語x\r\n\r\nz";
  TLineCounter lines(text);
  const struct {
    int32_t offset;
    TTextPlace place;
    std::string_view line;
  } asked[] = {
      {0, {1, 1}, "ab"},       {2, {1, 3}, "ab"}, {4, {2, 1}, "日本語x"}, {7, {2, 2}, "日本語x"},
      {13, {2, 4}, "日本語x"}, {16, {3, 1}, ""},  {18, {4, 1}, "z"},      {19, {4, 2}, "z"},
      {3, {1, 3}, "ab"},  // smaller than the one before
      {99, {4, 2}, "z"},
  };
  for (const auto& a : asked) {
    EXPECT_EQ(lines.At(a.offset), a.place) << a.offset;
    EXPECT_EQ(lines.Line(), a.line) << a.offset;
  }
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

TEST(TextPlaceTest, TypedPlaces) {
  const std::pair<const char*, std::optional<TTextPlace>> cases[] = {
      {"12", TTextPlace{12, 1}},
      {" 12 行 5 桁", TTextPlace{12, 5}},
      {"12:5", TTextPlace{12, 5}},
      {"１２，３", TTextPlace{12, 3}},  // full-width digits, as an input method types them
      {"3 0", TTextPlace{3, 1}},        // column 0 stands at the line's start
      {"99999999999999", TTextPlace{1'000'000'000, 1}},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"行", std::nullopt},
  };
  for (const auto& [typed, place] : cases) EXPECT_EQ(ParseTextPlace(typed), place) << typed;
}

}  // namespace
}  // namespace tarvel
