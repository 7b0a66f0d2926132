// The HTML colouring tokenizer: token kinds of tags, names, values and text,
// the state a row hands on, the scheme's colours, and hostile rows.
#include "defs/HTMLBaseFountain.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"

namespace tarvel {
namespace {

std::string KindName(uint8_t kind) {
  static const std::map<uint8_t, std::string> names = {
      {hcNone, "None"},
      {hcSymbol, "Symbol"},
      {hcBracket, "Bracket"},
      {hcWord, "Word"},
      {hcNumber, "Number"},
      {hcMultiByte, "MultiByte"},
      {hcUrl, "Url"},
      {hcMail, "Mail"},
      {hcTagOpen, "TagOpen"},
      {hcTagClose, "TagClose"},
      {hcElementName, "Element"},
      {hcAttributeName, "AttrName"},
      {hcEquals, "Equals"},
      {hcAttributeValue, "AttrValue"},
      {hcEntity, "Entity"},
  };
  const auto found = names.find(kind);
  return found == names.end() ? std::to_string(kind) : found->second;
}

// The text's rows, each with its line break.
std::vector<std::string_view> Rows(std::string_view text) {
  std::vector<std::string_view> rows;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    const size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
    rows.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return rows;
}

// Every token of `rows`, scanned one row after the other as an editor does,
// as "text:Kind" separated by blanks.
std::string RowTokens(const std::vector<std::string_view>& rows) {
  THTMLBaseFountainParser parser(HTMLBaseFountain1());
  TFountainRowState state;
  std::string tokens;
  for (std::string_view row : rows) {
    parser.NewRow(row, state);
    while (parser.ReadToken()) {
      if (!tokens.empty()) tokens += ' ';
      tokens += std::string(row.substr(parser.TokenStart(), parser.TokenLength()));
      tokens += ':' + KindName(parser.Token());
    }
    state = parser.RowState();
  }
  return tokens;
}

std::string Tokens(std::string_view text) { return RowTokens(Rows(text)); }

struct KindsCase {
  const char* text;
  const char* tokens;
};

TEST(HTMLBaseFountainParser, KindsOfTokens) {
  const KindsCase cases[] = {
      {"<a href=\"x.html\">",
       "<:TagOpen a:Element href:AttrName =:Equals \"x.html\":AttrValue >:TagClose"},
      {"</a>", "<:TagOpen /a:Element >:TagClose"},
      {"<br />", "<:TagOpen br:Element /:TagClose >:TagClose"},
      {"<td width=100 border=1>",
       "<:TagOpen td:Element width:AttrName =:Equals 100:AttrValue border:AttrName =:Equals "
       "1:AttrValue >:TagClose"},
      {"<p class='a b'>", "<:TagOpen p:Element class:AttrName =:Equals 'a b':AttrValue >:TagClose"},
      // A value may hold what ends a tag elsewhere; an empty one is no token.
      {"<a title=\"x > y\">",
       "<:TagOpen a:Element title:AttrName =:Equals \"x > y\":AttrValue >:TagClose"},
      {"<a b=>", "<:TagOpen a:Element b:AttrName =:Equals >:TagClose"},
      {"<a b=\t>", "<:TagOpen a:Element b:AttrName =:Equals \t:None >:TagClose"},
      // A bare attribute, and one after a value.
      {"<input checked name=x>",
       "<:TagOpen input:Element checked:AttrName name:AttrName =:Equals x:AttrValue >:TagClose"},
      // Outside tags: a quotation mark inside a word is taken in, a lone
      // one is a symbol, so quoted text is no string.
      {"it's \"so\"", "it':Word s:Word \":Symbol so:Word \":Symbol"},
      {"a < b > c", "a:Word <:None b:Word >:Symbol c:Word"},
      {"x = 1 / 2", "x:Word =:Symbol 1:Number /:Symbol 2:Number"},
      {"&amp; &#160; &amp &; &",
       "&amp;:Entity &#160;:Entity &amp:Entity &:Entity ;:Symbol &:Entity"},
      {"日本語 text", "日本語:MultiByte text:Word"},
      {"\xff\xe6\x97 a", "\xff:Symbol \xe6:Symbol \x97:Symbol a:Word"},
      {"see http://example.com/a?b=1 or me@example.jp.",
       "see:Word http://example.com/a?b=1:Url or:Word me@example.jp:Mail .:Symbol"},
      {"me@host", "me:Word @:Symbol host:Word"},
      // Brackets come first and colour the tags inside them.
      {"<!-- <a href=x> -->b", "<!-- <a href=x> -->:Bracket b:Word"},
      {"<!DOCTYPE html><?xml v?>", "<!DOCTYPE html>:Bracket <?xml v?>:Bracket"},
      // "/" inside a tag that closes nothing sets no kind.
      {"<a / b>", "<:TagOpen a:Element /:None b:AttrName >:TagClose"},
      {"<a href=\"x\"/>",
       "<:TagOpen a:Element href:AttrName =:Equals \"x\":AttrValue /:TagClose >:TagClose"},
  };
  for (const KindsCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(HTMLBaseFountainParser, StateCarriedFromRowToRow) {
  const KindsCase cases[] = {
      {"<img\r\nsrc=\"a.gif\"\r\n>",
       "<:TagOpen img:Element src:AttrName =:Equals \"a.gif\":AttrValue >:TagClose"},
      {"<!-- a\r\n<b>\r\n\r\nc -->d",
       "<!-- a\r\n:Bracket <b>\r\n:Bracket \r\n:Bracket c -->:Bracket d:Word"},
      // The rest of a value keeps its kind, also over an empty line; its ">"
      // closes nothing.
      {"<a title=\"x\r\n\r\n> y\" b>",
       "<:TagOpen a:Element title:AttrName =:Equals \"x:AttrValue > y\":AttrValue b:AttrName "
       ">:TagClose"},
      {"<p title='it\r\nis'>",
       "<:TagOpen p:Element title:AttrName =:Equals 'it:AttrValue "
       "is':AttrValue >:TagClose"},
      // After a tag ends, a quotation mark on the next row is plain text again.
      {"<a b=\"c\">\r\n\"d\"",
       "<:TagOpen a:Element b:AttrName =:Equals \"c\":AttrValue >:TagClose "
       "\":Symbol d:Word \":Symbol"},
  };
  for (const KindsCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// Rows without a line break, as an editor that cuts long rows hands them
// over: a name, value or reference cut in two is one token.
TEST(HTMLBaseFountainParser, TokenCutByTheRowsEndGoesOn) {
  EXPECT_EQ(RowTokens({"<im", "g sr", "c=a.g", "if &am", "p;>"}),
            "<:TagOpen im:Element g:Element sr:AttrName c:AttrName =:Equals a.g:AttrValue "
            "if:AttrValue &am:AttrName p:AttrName ;:AttrName >:TagClose");
  EXPECT_EQ(RowTokens({"x &am", "p; y"}), "x:Word &am:Entity p;:Entity y:Word");
  EXPECT_EQ(RowTokens({"</", "a>"}), "<:TagOpen /:Element a:Element >:TagClose");
}

TEST(HTMLBaseFountainParser, RowStateSurvivesEncoding) {
  const TFountainRowState states[] = {{},
                                      {true, hcEquals, hcNone, -1},
                                      {false, hcBracket, hcNone, 2},
                                      {true, hcAttributeValue, hcDoubleQuoted, -1}};
  for (const TFountainRowState& state : states) {
    EXPECT_NE(state.Encode(), 0);
    EXPECT_EQ(TFountainRowState::Decode(state.Encode()), state);
  }
  EXPECT_EQ(TFountainRowState::Decode(0), TFountainRowState{});
}

TEST(HTMLBaseFountainParser, ColoursOfTheMainWindowsScheme) {
  const THTMLBaseFountain& fountain = HTMLBaseFountain1();
  struct ColorCase {
    const char* text;
    THTMLColorItem item;
    TFountainColor color;
  };
  const TFountainColor normal;
  const TFountainColor bold{clNone, clNone, fsBold};
  const ColorCase cases[] = {
      {"<!-- x -->", ciBracket, {clSilver, clNone, 0}},
      {"<!DOCTYPE html>", static_cast<THTMLColorItem>(ciBracket + 1), bold},
      {"<?xml?>", static_cast<THTMLColorItem>(ciBracket + 2), bold},
      {"<a", ciTagColor, normal},
      {"&amp;", ciAmpersand, normal},
      {"http://x.jp/", ciUrl, normal},
      {"a@b.jp", ciMail, normal},
      {"plain", ciNone, normal},
  };
  THTMLBaseFountainParser parser(fountain);
  for (const ColorCase& c : cases) {
    parser.NewRow(c.text, {});
    ASSERT_TRUE(parser.ReadToken()) << c.text;
    EXPECT_EQ(parser.TokenColor(), c.item) << c.text;
    if (c.item != ciNone) {
      EXPECT_EQ(fountain.ColorItem(c.item), c.color) << c.text;
    }
  }
  // The three items of a tag's parts in the tag <a b=c>.
  parser.NewRow("<a b=c>", {});
  std::vector<THTMLColorItem> items;
  while (parser.ReadToken()) items.push_back(parser.TokenColor());
  EXPECT_EQ(items, (std::vector<THTMLColorItem>{ciTagColor, ciTagElement, ciTagAttribute,
                                                ciTagColor, ciTagAttributeValue, ciTagColor}));
  EXPECT_EQ(fountain.TagElement.Color, clBlue);
  EXPECT_EQ(fountain.TagAttribute.Color, clTeal);
  EXPECT_EQ(fountain.TagAttributeValue.Color, clPurple);
  EXPECT_EQ(fountain.ColorItemCount(), ciBracket + 3);
  EXPECT_EQ(fountain.FileExtList, (std::vector<std::string>{".htm", ".html"}));
}

TEST(HTMLBaseFountainParser, ReservedWordsTakeTheReserveColour) {
  THTMLBaseFountain fountain;
  fountain.ReserveWordList = {"TODO"};
  THTMLBaseFountainParser parser(fountain);
  parser.NewRow("TODO todo", {});
  ASSERT_TRUE(parser.ReadToken());
  EXPECT_EQ(parser.TokenColor(), ciReserve);
  ASSERT_TRUE(parser.ReadToken());
  EXPECT_EQ(parser.TokenColor(), ciNone);
}

// Scans `row` to its end; whether every token moved forward inside it.
bool ScanChecked(THTMLBaseFountainParser& parser, std::string_view row,
                 const TFountainRowState& state) {
  parser.NewRow(row, state);
  size_t end = 0;
  bool inOrder = true;
  while (parser.ReadToken()) {
    inOrder &= parser.TokenStart() >= end && parser.TokenLength() > 0;
    end = parser.TokenStart() + parser.TokenLength();
    inOrder &= end <= row.size();
  }
  return inOrder;
}

// Each of these lines is 5 MB; a scanner that looks back or ahead once per
// token would not finish within the test's time.
TEST(HTMLBaseFountainParser, HugeHostileRowsEndInLinearTime) {
  constexpr size_t kSize = 5 << 20;
  const auto repeat = [](std::string_view piece) {
    std::string row;
    while (row.size() < kSize) row += piece;
    return row;
  };
  const std::string rows[] = {
      repeat("a"),
      repeat("-a"),
      repeat("a@"),
      repeat("a.b@"),
      repeat("&"),
      repeat("<a "),
      repeat("<a b=\"'"),
      repeat("'\""),
      repeat("<!"),
      repeat("<!--"),
      repeat("\xff\xe6\x97"),
      repeat("日"),
      repeat("http://"),
      repeat("</"),
      repeat("="),
  };
  THTMLBaseFountainParser parser(HTMLBaseFountain1());
  const TFountainRowState inTag{true, hcEquals, hcNone, -1};
  const TFountainRowState inString{true, hcAttributeValue, hcDoubleQuoted, -1};
  for (const std::string& row : rows) {
    for (const TFountainRowState& state : {TFountainRowState{}, inTag, inString})
      EXPECT_TRUE(ScanChecked(parser, row, state)) << row.substr(0, 8);
  }
}

TEST(HTMLBaseFountainParser, RandomRowsStayInBounds) {
  const std::vector<std::string> pieces = {
      "<",    ">",    "</",       "/",     "/>",
      "<!--", "-->",  "<!",       "<?",    "=",
      "\"",   "'",    "a",        "href",  " ",
      "\t",   "\r\n", "\n",       "\r",    std::string(1, '\0'),
      "日本", "\xff", "\xe6\x97", "&amp;", "&",
      "@",    "x.jp", "http://",  "1",     ";",
  };
  std::mt19937 rng(25);
  THTMLBaseFountainParser parser(HTMLBaseFountain1());
  for (int i = 0; i < 2000; ++i) {
    const std::string text = RandomPieces(rng, pieces, 40);
    TFountainRowState state = TFountainRowState::Decode(static_cast<int32_t>(rng()));
    state.Bracket = static_cast<int8_t>(static_cast<int>(rng() % 4) - 1);
    for (std::string_view row : Rows(text)) {
      ASSERT_TRUE(ScanChecked(parser, row, state)) << testing::PrintToString(text);
      state = parser.RowState();
    }
  }
}

}  // namespace
}  // namespace tarvel
