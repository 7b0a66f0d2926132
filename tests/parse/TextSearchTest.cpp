#include "parse/TextSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel {
namespace {

struct TFindCase {
  const char* name;
  std::string text;
  std::string pattern;
  TSearchOptions options;
  std::vector<size_t> positions;  // of every match, in order
};

// Every match found by stepping with Next from the start.
std::vector<size_t> AllForward(const TTextSearch& search, std::string_view text) {
  std::vector<size_t> found;
  for (auto match = search.Next(text, 0); match; match = search.Next(text, match->End()))
    found.push_back(match->Position);
  return found;
}

std::vector<size_t> AllBackward(const TTextSearch& search, std::string_view text) {
  std::vector<size_t> found;
  for (auto match = search.Previous(text, text.size()); match;
       match = search.Previous(text, match->Position))
    found.insert(found.begin(), match->Position);
  return found;
}

const TFindCase kFindCases[] = {
    {"IgnoringCase", "Div div DIV", "div", {}, {0, 4, 8}},
    {"MatchingCase", "Div div DIV", "div", {true, false}, {4}},
    // Only ASCII letters fold: full-width Ａ and ａ stay apart.
    {"FullWidthLettersKeepTheirCase", "Ａａ", "ａ", {}, {3}},
    {"WholeWord", "td td2 _td td", "td", {false, true}, {0, 11}},
    // A pattern that ends in a blank needs no boundary after it.
    {"WholeWordEdgeIsNoWordCharacter", "ba. a.b", "a.", {false, true}, {4}},
    // Japanese characters are word characters, so 東京 is no word of 東京都.
    {"WholeWordJapanese", "東京都 東京 (東京)", "東京", {false, true}, {10, 18}},
    // Byte offsets across CR LF and multi-byte text.
    {"AcrossCrLf", "あ\r\nい\r\nあ\r\n", "\r\nあ", {}, {8}},
    {"MultiByte", "€x€€", "€", {}, {0, 4, 7}},
    {"OverlappingTakesTheFirst", "aaaa", "aa", {}, {0, 2}},
    {"NoMatch", "abc", "abd", {}, {}},
    // A partial match gives way to the next one inside it.
    {"RestartInsideAPartialMatch", "aaab abababab", "aab", {}, {1}},
    {"RepeatedPattern", "abababab", "abab", {}, {0, 4}},
};

class TextSearchFindTest : public testing::TestWithParam<TFindCase> {};

TEST_P(TextSearchFindTest, ForwardAndBackwardFindTheSameMatches) {
  const TFindCase& c = GetParam();
  const TTextSearch search(c.pattern, c.options);
  EXPECT_EQ(AllForward(search, c.text), c.positions);
  EXPECT_EQ(AllBackward(search, c.text), c.positions);
  for (const size_t position : c.positions)
    EXPECT_TRUE(search.Matches(c.text, {position, c.pattern.size()}));
}

INSTANTIATE_TEST_SUITE_P(TextSearch, TextSearchFindTest, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextSearchTest, RangesBoundTheSearch) {
  const std::string text = "ab ab ab";
  const TTextSearch search("ab", {});
  EXPECT_EQ(search.Next(text, 1), (TTextRange{3, 2}));
  EXPECT_EQ(search.Next(text, 1, 4), std::nullopt);  // the match must end by 4
  EXPECT_EQ(search.Previous(text, 5), (TTextRange{3, 2}));
  EXPECT_EQ(search.Previous(text, 4), (TTextRange{0, 2}));
  EXPECT_EQ(search.Previous(text, 8, 1), (TTextRange{6, 2}));
  EXPECT_EQ(search.Previous(text, 2, 1), std::nullopt);
  EXPECT_EQ(search.Next(text, 99), std::nullopt);
  EXPECT_FALSE(search.Matches(text, {1, 2}));
  EXPECT_EQ(TTextSearch("", {}).Next(text, 0), std::nullopt);
}

TEST(TextSearchTest, ReplaceAllInsideARangeOnly) {
  const std::string text = "<B>x</B>\r\n<b>y</b>\r\n<B>z</B>";
  const TTextSearch search("b>", {});
  size_t count = 0;
  EXPECT_EQ(search.ReplaceAll(text, {0, text.size()}, "strong>", count),
            "<strong>x</strong>\r\n<strong>y</strong>\r\n<strong>z</strong>");
  EXPECT_EQ(count, 6u);
  // The second line only (the selection), given back without the rest.
  EXPECT_EQ(search.ReplaceAll(text, {10, 8}, "i>", count), "<i>y</i>");
  EXPECT_EQ(count, 2u);
  // A replacement that holds the pattern is not searched again.
  EXPECT_EQ(TTextSearch("a", {}).ReplaceAll("aa", {0, 2}, "aa", count), "aaaa");
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(TTextSearch("あ", {}).ReplaceAll("あいあ", {0, 9}, "", count), "い");
}

}  // namespace
}  // namespace tarvel
