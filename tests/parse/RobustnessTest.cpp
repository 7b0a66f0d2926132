// Hostile and random input: nothing may crash, read outside the text or take
// more than linear time. Inputs are seeded so that a failure reproduces.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "parse/HBaseParser.h"
#include "parse/HElement.h"
#include "parse/TextUtils.h"

#include "TestSupport.h"

namespace tarvel {
namespace {

// Pieces that steer the tokenizer into every scanner and fault.
const std::vector<std::string> kFragments = {
    "<", ">", "</", "/", "/>", "<!--", "-->", "--", "<!DOCTYPE", "<!doctype html", "<![CDATA[",
    "]]>", "]", "<?xml ", "<?", "?>", "=", "==", "\"", "'", "a", "p", "script", "style",
    "href", " ", "\t", "\r\n", std::string(1, '\0'), "日本", "\xff", "\xe6\x97", "&amp;", "@", "-",
};

std::string RandomInput(std::mt19937& rng) { return RandomPieces(rng, kFragments, 60); }

// Runs the tokenizer to the end and checks that tokens move forward, stay
// inside the text and that every message span does too.
void CheckTokenizer(const std::string& text, std::mt19937& rng) {
  // Declared before the parser, so it is destroyed after it; the messages are read once the loop
  // has ended.
  THErrors errors;
  THBaseParser parser(std::make_shared<const std::string>(text), errors);
  const auto size = static_cast<int32_t>(text.size());
  int32_t previousEnd = 0;
  size_t tokens = 0;
  for (THTokenKind kind = parser.Next(); kind != mtEnd; kind = parser.Next()) {
    // Tokens may leave gaps between them but may not overlap or go back.
    ASSERT_GE(parser.TokenStart(), previousEnd);
    ASSERT_GE(parser.TokenLength(), 0);
    ASSERT_LE(parser.TokenStart() + parser.TokenLength(), size);
    // Empty tokens pass the checks above, so a tokenizer stuck in one place is caught by this
    // limit of one token per byte plus one.
    ASSERT_LE(++tokens, text.size() + 1) << "no progress";
    previousEnd = parser.TokenStart() + parser.TokenLength();
    // Raw text is switched on after random tag names, not just after script. The draw happens only
    // at a tag name, so a change in the tokens also changes the later inputs of the same seed.
    if (kind == mtTagName && rng() % 2 == 0) parser.SetRawTextPending();
  }
  for (int32_t i = 0; i < errors.Count(); ++i) {
    ASSERT_GE(errors.Positions(i), 0);
    ASSERT_GE(errors.Lengths(i), 0);
    ASSERT_LE(errors.Positions(i) + errors.Lengths(i), size);
    if (i > 0) {
      // Messages must come in text order; several may share a position.
      ASSERT_LE(errors.Positions(i - 1), errors.Positions(i));
    }
  }
}

void CheckUtilities(const std::string& text, std::mt19937& rng) {
  EXPECT_EQ(URLUnescape(URLEscape(text)), text);
  const std::string collapsed = CollapseBlanks(text);
  EXPECT_EQ(collapsed.find("  "), std::string::npos);
  // These two results are dropped: the calls only have to return.
  NormalizeBlanks(text);
  StripQuotes(text);
  // Ranges from 0 to one past the size, so both cut and uncut texts occur.
  const auto count = static_cast<int32_t>(rng() % (text.size() + 2));
  const std::string cut = TruncateText(text, count);
  // The 3 extra bytes are the dots that mark a cut.
  EXPECT_LE(cut.size(), static_cast<size_t>(count) + 3);
  try {
    // Random text may hold a bad escape, so this one exception is accepted; another kind would
    // fail the test.
    URLUnescape(text);
  } catch (const EURLUnescapeError&) {
  }
  RegexMatches(text, rng() % 2 == 0, text);  // the text as a pattern: valid or not
}

TEST(RobustnessTest, RandomInputs) {
  std::mt19937 rng(20261215);
  for (int i = 0; i < 4000; ++i) {
    const std::string text = RandomInput(rng);
    SCOPED_TRACE("input #" + std::to_string(i));
    CheckTokenizer(text, rng);
    CheckUtilities(text, rng);
    // A failed ASSERT leaves only the helper, so the loop has to stop by itself.
    if (HasFatalFailure()) return;
  }
}

// Starts from a page with many constructs and makes 1 to 6 small edits, so faults turn up amid
// otherwise normal markup.
TEST(RobustnessTest, MutatedPages) {
  const std::string page =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<?xml version=\"1.0\"?>\r\n"
      "<html><head><title>日本語</title><style>p { color: red }</style>\r\n"
      "<script><!-- if (a < b) document.write('</b>'); --></script></head>\r\n"
      "<body><p class=x id='a' title=\"b\">text &amp; more<br/><img src=a.png alt=>"
      "<!-- note --><![CDATA[ x ]]></p></body></html>\r\n";
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string text = page;
    const int edits = 1 + static_cast<int>(rng() % 6);
    // Erasing can empty the text, and a remainder by size 0 would be undefined.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        // Removes 1 to 8 bytes; erase stops at the end of the text by itself.
        case 0: text.erase(at, 1 + rng() % 8); break;
        case 1: text.insert(at, kFragments[rng() % kFragments.size()]); break;
        default: text[at] = static_cast<char>(rng() % 256); break;
      }
    }
    SCOPED_TRACE("mutation #" + std::to_string(i));
    CheckTokenizer(text, rng);
    if (HasFatalFailure()) return;
  }
}

// Megabytes without the byte that would end a construct: each must still be
// one linear pass.
TEST(RobustnessTest, HugeUnfinishedConstructs) {
  // 4 << 20 is 4194304 bytes, long enough for quadratic work to show as a very long run.
  const std::string filler(4 << 20, 'x');
  const std::string inputs[] = {
      "<" + filler,
      "<a b=\"" + filler,
      "<!--" + filler,
      "<!DOCTYPE " + filler,
      "<![CDATA[" + std::string(4 << 20, ']'),
      "</p " + filler,
      std::string(4 << 20, '<'),
      std::string(4 << 20, '>'),
      "<a " + std::string(4 << 20, '/'),
  };
  std::mt19937 rng(1);
  for (const std::string& text : inputs) {
    // Only the first bytes go into the trace, not megabytes.
    SCOPED_TRACE(text.substr(0, 12));
    CheckTokenizer(text, rng);
  }
  std::string script = "<script>";
  // 262144 comments of 13 bytes, about 3.4 million bytes, each holding an end tag that does not
  // close the script.
  for (int i = 0; i < (1 << 18); ++i) script += "<!-- </x> -->";
  CheckTokenizer(script, rng);
}

TEST(RobustnessTest, HugeTextThroughUtilities) {
  std::string text;
  // Each piece is 3 bytes long, so the text has 3145728 bytes, with every third piece a blank run.
  for (int i = 0; i < (1 << 20); ++i) text += (i % 3 == 0) ? " \r\n" : "日";
  EXPECT_EQ(NormalizeBlanks(text).find("  "), std::string::npos);
  EXPECT_EQ(URLUnescape(URLEscape(text)), text);
  EXPECT_TRUE(RegexMatches("[\\x00-\\x20]+", false, text));
}

// A million nested elements: freeing, collecting and walking up must not
// recurse on the stack.
TEST(RobustnessTest, DeeplyNestedTree) {
  auto root = std::make_unique<THElement>(std::make_shared<const std::string>(""), nkRoot);
  THElement* node = root.get();
  for (int i = 0; i < 1000000; ++i) {
    auto child = std::make_unique<THElement>(nullptr, nkElement);
    child->Name = (i % 2 == 0) ? "div" : "span";
    // SetParent takes over the child and returns it as a plain pointer, which becomes the next
    // parent. The root thus owns the whole chain.
    node = THElement::SetParent(std::move(child), node);
  }
  // No ancestor is a table, so the walk has to climb all the way up.
  EXPECT_FALSE(node->HasAncestorIn("|table|"));
  std::vector<THElement*> spans;
  root->CollectDescendants(TNameSet("|span|"), spans);
  // Odd steps make spans, which is half of the million.
  EXPECT_EQ(spans.size(), 500000u);
  // Frees the chain inside the test; node and spans dangle from here on.
  root.reset();
}

}  // namespace
}  // namespace tarvel
