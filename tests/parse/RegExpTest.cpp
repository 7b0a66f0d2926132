#include "parse/RegExp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

using namespace std::string_view_literals;

// The views point into string literals. A text with a zero byte inside needs the sv suffix, since
// a plain literal would end at that byte when turned into a view.
struct FindCase {
  std::string_view pattern;
  bool ignoreCase;
  std::string_view text;
  int32_t position;  // 0: no match
  int32_t length;
};

// Checks with EXPECT, so a failing row does not hide the rows after it; the trace names the row at
// fault.
void ExpectFinds(const std::vector<FindCase>& cases) {
  for (const FindCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern \"" << c.pattern << "\" ignoreCase "
                                      << c.ignoreCase << " text \"" << c.text << "\"");
    const RegexHit hit = RegexFindFirst(c.pattern, c.ignoreCase, c.text);
    EXPECT_EQ(hit.position, c.position);
    // After a miss the length is left open, so the 0 in such rows is only a filler.
    if (c.position > 0) {
      EXPECT_EQ(hit.length, c.length);
    }
  }
}

// An empty pattern hits at position 1 with length 0, even in an empty text. Only the position
// therefore tells a hit from a miss, never the length.
TEST(RegExpFind, LeftmostMatchWinsAndPositionsAreOneBased) {
  ExpectFinds({
      {"b", false, "abcb", 2, 1},
      {"b+|a", false, "xabb", 2, 1},  // "a" starts further left than "bb"
      {"z", false, "abc", 0, 0},
      {"", false, "", 1, 0},
      {"", false, "abc", 1, 0},
      {"c", false, "", 0, 0},
  });
}

TEST(RegExpFind, IgnoreCaseFoldsAsciiLettersOnly) {
  ExpectFinds({
      {"K", true, "xk", 2, 1},
      {"k", false, "K", 0, 0},
      {"[a-f]", true, "C", 1, 1},
      {"[A-F]+", true, "xcDe", 2, 3},
      {"[^a-z]", true, "Q", 0, 0},
      {"[^a-z]", true, "Q1", 2, 1},
      {"\\x41", true, "a", 1, 1},
      {"[\\x61-\\x63]", true, "B", 1, 1},
      {"\\x6B", true, "\u212A", 0, 0},  // KELVIN SIGN
      {"k", true, "\u212A", 0, 0},
      {"[k]", true, "\u212A", 0, 0},
      {"[a-z]", true, "\u212A", 0, 0},
      {"s", true, "\u017F", 0, 0},  // LATIN SMALL LETTER LONG S
      {"\uFF21", true, "\uFF41", 0, 0},  // full-width A and a
      {"\u00E9", true, "\u00C9", 0, 0},
      {"\\d+", true, "ab12", 3, 2},
      {"[\\d]+", true, "ab12", 3, 2},
      {"\\bK\\w", true, "a kx", 3, 2},
      // A literal "-" closing a class stays literal when other cases follow it.
      {"[a-z-]+", true, "X-y", 1, 3},
      {"[\\p{L}_.-]+", true, "_a-b", 1, 4},
  });
}

// Inside a pattern ^ and $ stand for themselves, so "a^b" matches those three bytes. At the two
// ends they are anchors unless escaped: "\\^a" finds the text "^a" at 2 in "x^a".
TEST(RegExpFind, AnchorsOnlyAtThePatternEnds) {
  ExpectFinds({
      {"a^b", false, "a^b", 1, 3},
      {"a$b", false, "xa$b", 2, 3},
      {"^a", false, "ba", 0, 0},
      {"a$", false, "ab", 0, 0},
      {"^a$", false, "a", 1, 1},
      {"\\^a", false, "x^a", 2, 2},
      {"a\\$", false, "a$", 1, 2},
      {"[$^]+", false, "x$^", 2, 2},
  });
}

// CR, LF and CR LF each end a line. In "a\r\n\r\nb" the empty line is found at 4, before the
// second CR, and not at 3, because no line starts between a CR and its LF.
TEST(RegExpFind, AnchorsMatchAtLineBreaks) {
  ExpectFinds({
      {"^b", false, "a\r\nb", 4, 1},
      {"^b", false, "a\rb", 3, 1},
      {"^b", false, "a\nb", 3, 1},
      {"a$", false, "xa\r\nb", 2, 1},
      {"a$", false, "xa\rb", 2, 1},
      {"a$", false, "xa\nb", 2, 1},
      {"^$", false, "a\r\n\r\nb", 4, 0},
      {"^(ltr|rtl)$", true, "x\r\nRTL\r\ny", 4, 3},
  });
}

// One dot takes a whole UTF-8 character while lengths stay in bytes: two dots over a 3-byte and a
// 4-byte character give 7. A zero byte counts as a character; CR and LF do not match.
TEST(RegExpFind, DotIsOneCharacterButNoLineBreak) {
  ExpectFinds({
      {"^.$", false, "\u65E5", 1, 3},
      {"^..$", false, "\u65E5\U0001F600", 1, 7},
      {"a.c", false, "a\rc", 0, 0},
      {"a.c", false, "a\nc", 0, 0},
      {"a.c", false, "a\0c"sv, 1, 3},
      {"a.c", false, "a\tc", 1, 3},
      {".", false, "\r\n\u00E9", 3, 2},
  });
}

// Stray bytes still count in positions, so "b" after two of them is at 3, but a dot does not match
// one. The literals are split before "b" and "a" because a hex escape would otherwise take these
// letters in as further digits.
TEST(RegExpFind, InvalidUtf8InTheTextIsNoError) {
  ExpectFinds({
      {"b", false, "\xff\xfe" "b", 3, 1},
      {"x", true, "\xff\xfe", 0, 0},
      {"[\\x00-\\x20]+", false, "\xff \xfe", 2, 1},
      {"a", false, "\xe6\x97" "a", 3, 1},  // a cut-off character before the match
      {"^.$", false, "\xff", 0, 0},
      {"", false, "\xff", 1, 0},
  });
}

// In the DOCTYPE row 31 bytes come before "dtd", hence position 32; "dtd  html 4.01 f" is
// 3+2+4+1+4+1+1 = 16 bytes. "[ ]+" demands a blank before HTML where "[ ]*" does not, and the
// escaped dot refuses "4x01".
TEST(RegExpFind, PatternsThePagesAreCheckedWith) {
  ExpectFinds({
      {"^[\\x22\\x27]", false, "'x'", 1, 1},
      {"^[\\x22\\x27]", false, "x'", 0, 0},
      {"[\\x22\\x27]$", false, "\"x\"", 3, 1},
      {"[\\x00-\\x20]+", false, "a\0\t \x1f" "b"sv, 2, 4},
      {"[\\x00-\\x20]+", false, "a\x7f" "b", 0, 0},
      {"^(http://|https://)", false, "https://example.org/", 1, 8},
      {"^(http://|https://)", false, "ftp://example.org/", 0, 0},
      {"^(http://|https://)", false, "see http://example.org/", 0, 0},
      {"^[A-Za-z0-9_]+:", false, "mailto:x@example.org", 1, 7},
      {"^[A-Za-z0-9_]+:", false, "/a:b", 0, 0},
      {"^(ltr|rtl)$", true, "RtL", 1, 3},
      {"^(ltr|rtl)$", true, "ltrx", 0, 0},
      {"DTD[ ]+HTML[ ]*4\\.01[ ]*F", true,
       "<!DOCTYPE HTML PUBLIC \"-//W3C//dtd  html 4.01 frameset//EN\">", 32, 16},
      {"DTD[ ]+HTML[ ]*4\\.01[ ]*F", true, "DTD HTML 4x01 F", 0, 0},
      {"DTD[ ]+HTML[ ]*4\\.01[ ]*F", true, "DTDHTML 4.01 F", 0, 0},
      {"^[A-Za-z][-A-Za-z0-9_:.]*$", false, "a-b_c:d.e9", 1, 10},
      {"^[A-Za-z][-A-Za-z0-9_:.]*$", false, "1a", 0, 0},
      {"^[A-Za-z][-A-Za-z0-9_:.]*$", false, "a b", 0, 0},
      {"^[0-9]+%?$", false, "50%", 1, 3},
      {"^[0-9]+%?$", false, "50px", 0, 0},
      {"^[0-9]+%?$", false, "%", 0, 0},
  });
}

// A matcher that recurses or stores a state for each turn of a group could run out of stack or hit
// a limit here. The group turns 100000 times before the final c, which makes 100001 bytes.
TEST(RegExpFind, GroupRepeatsOverLongTextsDoNotFail) {
  std::string text(100000, 'a');
  text += 'c';
  const RegexHit hit = RegexFindFirst("(a|b)*c", false, text);
  EXPECT_EQ(hit.position, 1);
  EXPECT_EQ(hit.length, 100001);

  std::string attributes;
  for (int i = 0; i < 5000; ++i) attributes += "x=\"1\" ";
  // Anchored at both ends, the match must span all 5000 attributes of 6 bytes each, 30000 bytes in
  // total.
  EXPECT_EQ(RegexFindFirst("^([a-z]+=\"[^\"]*\"[ ]*)*$", false, attributes).length,
            static_cast<int32_t>(attributes.size()));
}

// Covers open groups and classes, a trailing backslash, a stray parenthesis, reversed bounds and a
// doubled star. Finding and replacing must both raise, with either case setting.
TEST(RegExpFind, InvalidPatternsRaise) {
  for (const std::string_view pattern : {"("sv, "[a"sv, "a\\"sv, ")"sv, "a{2,1}"sv, "[z-a]"sv,
                                         "(?<n"sv, "a**"sv}) {
    for (const bool ignoreCase : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "pattern \"" << pattern << "\" ignoreCase "
                                        << ignoreCase);
      // The second call meets the pattern already known to be bad.
      EXPECT_THROW(RegexFindFirst(pattern, ignoreCase, "abc"), ERegexError);
      EXPECT_THROW(RegexFindFirst(pattern, ignoreCase, "abc"), ERegexError);
      std::string text = "abc";
      EXPECT_THROW(RegexReplaceFirst(pattern, ignoreCase, "-", text), ERegexError);
      EXPECT_THROW(RegexReplaceAll(pattern, ignoreCase, "-", text), ERegexError);
      // The replace functions must raise before they touch the caller's string.
      EXPECT_EQ(text, "abc");
    }
  }
}

// The flag all picks RegexReplaceAll over RegexReplaceFirst; count is the expected return value.
struct ReplaceCase {
  bool all;
  std::string_view pattern;
  bool ignoreCase;
  std::string_view replacement;
  std::string_view text;
  std::string_view expected;
  int32_t count;
};

// The replacement goes in literally: "$1\\&$0" is no reference to a group. In the row with four
// blank runs, a run of mixed control bytes and spaces counts as one match.
TEST(RegExpReplace, ReplacesFirstOrEveryMatch) {
  const ReplaceCase cases[] = {
      {false, "b", false, "-", "abcb", "a-cb", 1},
      {false, "", false, "-", "abc", "-abc", 1},
      {false, "z", false, "-", "abc", "abc", 0},
      {false, "[\\x22\\x27]$", false, "", "'a'\r\n'b'", "'a\r\n'b'", 1},
      {true, "b", false, "-", "abcb", "a-c-", 2},
      {true, "b", false, "", "bbb", "", 3},
      {true, "z", false, "-", "abc", "abc", 0},
      {true, "[a-c]", true, "-", "AbCd", "---d", 3},
      {true, "[\\x00-\\x20]+", false, " ", "\0a\0\0b\r\n\t c "sv, " a b c ", 4},
      {true, "a", false, "$1\\&$0", "bab", "b$1\\&$0b", 1},
      {true, "\u65E5", false, "\u672C", "\u65E5x\u65E5", "\u672Cx\u672C", 2},
      {true, "b", false, "-", "\xff" "b\xfe", "\xff-\xfe", 1},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.all ? "all" : "first") << " pattern \""
                                      << c.pattern << "\" text \"" << c.text << "\"");
    // A fresh copy for each row, because the call changes its argument.
    std::string text(c.text);
    const int32_t count = c.all ? RegexReplaceAll(c.pattern, c.ignoreCase, c.replacement, text)
                                : RegexReplaceFirst(c.pattern, c.ignoreCase, c.replacement, text);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

// After an empty match the search copies one character and goes on, or it would never end; a stray
// byte counts as one character. A match may also be followed by an empty one at its end: "x*" on
// "axb" hits before a, at x, before b and at the end, giving "-a--b-" and 4.
TEST(RegExpReplace, EmptyMatchesStepOverOneWholeCharacter) {
  const ReplaceCase cases[] = {
      {true, "x*", false, "-", "axb", "-a--b-", 4},
      {true, "", false, "-", "", "-", 1},
      {true, "", false, "-", "\u65E5\u672C", "-\u65E5-\u672C-", 3},
      {true, "", false, "-", "\U0001F600", "-\U0001F600-", 2},
      {true, "", false, "-", "\xff\xfe", "-\xff-\xfe-", 3},
      {true, "", false, "-", "\xe6\x97" "a", "-\xe6-\x97-a-", 4},
      {true, "b*", false, "-", "\u00E9b\u00E9", "-\u00E9--\u00E9-", 4},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern \"" << c.pattern << "\" text \"" << c.text
                                      << "\"");
    std::string text(c.text);
    EXPECT_EQ(RegexReplaceAll(c.pattern, c.ignoreCase, c.replacement, text), c.count);
    EXPECT_EQ(text, c.expected);
  }
}

// The search must go on in the full text, not in a cut-off rest, where "^a" would hit each a of
// "aaa". "$" holds before CR and also before LF, so "a\r\nb" gives 3, while "^" gives 2.
TEST(RegExpReplace, AnchorsDoNotMatchAgainWhereTheSearchGoesOn) {
  const ReplaceCase cases[] = {
      {true, "^a", false, "-", "aaa", "-aa", 1},
      {true, "a$", false, "-", "aaa", "aa-", 1},
      {true, "^", false, "> ", "a\r\nb", "> a\r\n> b", 2},
      {true, "^[\\x22\\x27]", false, "", "'a'\r\n\"b\"", "a'\r\nb\"", 2},
      {true, "$", false, "<", "a\r\nb", "a<\r<\nb<", 3},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern \"" << c.pattern << "\" text \"" << c.text
                                      << "\"");
    std::string text(c.text);
    EXPECT_EQ(RegexReplaceAll(c.pattern, c.ignoreCase, c.replacement, text), c.count);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(RegExpThreads, MatchesOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Each thread takes t by value, as the loop changes it, but shares failures by reference.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string own = "t" + std::to_string(t) + "=[0-9]+";
      for (int round = 0; round < kRounds; ++round) {
        // A pattern new to the cache now and then, compiled while others match.
        const std::string fresh = "r" + std::to_string(round % 40) + "x" + std::to_string(t);
        std::string text = "  a\r\n\tb  ";
        // The replacement turns "  ", "\r\n\t" and "  " into one space each, hence 3. Results are
        // only counted here and checked after the join.
        const bool ok =
            RegexFindFirst(own, false, "x t" + std::to_string(t) + "=42").position == 3 &&
            RegexFindFirst("^(ltr|rtl)$", true, "RTL").length == 3 &&
            RegexFindFirst("k", true, "\u212A").position == 0 &&
            RegexFindFirst(fresh, false, "-" + fresh).position == 2 &&
            RegexReplaceAll("[\\x00-\\x20]+", false, " ", text) == 3 && text == " a b ";
        if (!ok) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace tarvel
