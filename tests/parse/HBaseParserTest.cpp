#include "parse/HBaseParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "parse/ParseMessages.h"

namespace tarvel {
namespace {

// One token as a value: its kind, its byte offset and its text. The text is a copy, because the
// parser moves on to the next token.
struct Tok {
  THTokenKind kind;
  int32_t start;
  std::string text;
  bool operator==(const Tok&) const = default;
};

// A message without its text, which Tokenize compares separately with the message table.
struct Msg {
  int32_t code;
  int32_t position;
  int32_t length;
  bool operator==(const Msg&) const = default;
};

// These printers must stay in the namespace of their types, where GoogleTest looks them up. They
// turn a failed comparison into readable tokens and offsets.
void PrintTo(const Tok& t, std::ostream* os) {
  *os << "{" << t.kind << " @" << t.start << " \"" << t.text << "\"}";
}
void PrintTo(const Msg& m, std::ostream* os) {
  *os << "{" << m.code << " @" << m.position << " len " << m.length << "}";
}

struct Scan {
  std::vector<Tok> tokens;  // up to, not including, mtEnd
  std::vector<Msg> messages;
};

// Drives the tokenizer as the tree builder does: the content of script and
// style elements is raw text.
Scan Tokenize(const std::string& text, bool xhtmlQuoting = false) {
  // Declared before the parser, which reports into it while running, so it is destroyed after the
  // parser.
  THErrors errors;
  THBaseParser parser(std::make_shared<const std::string>(text), errors);
  // Set before the first call of Next, so that it holds for the whole text.
  parser.XhtmlQuoting = xhtmlQuoting;
  Scan scan;
  for (THTokenKind kind = parser.Next(); kind != mtEnd; kind = parser.Next()) {
    // Kind, start and text describe the current token only and have to be read before the next
    // call.
    scan.tokens.push_back({kind, parser.TokenStart(), parser.TokenText()});
    // The request is made at the tag name, while the attributes are still to come, and takes
    // effect after the tag is closed. In "<script/>a<b></script>" it also survives "/>", so "a<b>"
    // comes out as raw text. The names are compared exactly, in lower case.
    if (kind == mtTagName && (parser.TokenText() == "script" || parser.TokenText() == "style"))
      parser.SetRawTextPending();
  }
  // A caller may ask again after the end, and the parser has to keep giving the same answer
  // instead of reading past the text.
  EXPECT_EQ(parser.Next(), mtEnd) << "mtEnd must repeat";
  for (int32_t i = 0; i < errors.Count(); ++i) {
    scan.messages.push_back({errors.Codes(i), errors.Positions(i), errors.Lengths(i)});
    // The number stored in the error list converts straight back to the enumeration, so the stored
    // text can be compared with the table entry for it.
    EXPECT_EQ(errors.Messages(i), ParseMessage(static_cast<ParseMsg>(errors.Codes(i))).text);
  }
  return scan;
}

// One row of the table. The name also becomes part of the test name, so it may hold only letters,
// digits and underscores and must be unique.
struct Case {
  const char* name;
  std::string input;
  std::vector<Tok> tokens;
  std::vector<Msg> messages;
};

// Prints the name alone, which keeps a failure report short even where the input contains NUL
// bytes or line breaks.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HBaseParserTest : public testing::TestWithParam<Case> {};

TEST_P(HBaseParserTest, TokensAndMessages) {
  const Case& c = GetParam();
  // Runs with the default quoting rules, in which plain unquoted values such as the x in "href=x"
  // are accepted.
  const Scan scan = Tokenize(c.input);
  EXPECT_EQ(scan.tokens, c.tokens);
  EXPECT_EQ(scan.messages, c.messages);
}

// Messages stand in position order, not grouped by token. A stray bracket joins the text after it,
// but at the very end it gives a message and no token: "</ p>" yields only "</ p". Inputs with a
// NUL pass their length explicitly, as a C string would stop there. Message spans can differ from
// the token: "<!DOCTYPE html <p>" gives a token of 15 bytes but a message of 14, without the
// trailing blank. In "<style>  </style>" the blanks at 7 and 8 are skipped, leaving an empty raw
// text at 9.
const Case kCases[] = {
    // Content.
    {"StrayGreaterThanJoinsNextText", "a > b",
     {{mtText, 0, "a "}, {mtText, 2, "> b"}},
     {{1002, 2, 1}}},
    {"LeadingBlanksSkipped", " \r\n\t<p>x</p>",
     {{mtTagOpen, 4, "<"}, {mtTagName, 5, "p"}, {mtTagClose, 6, ">"}, {mtText, 7, "x"},
      {mtEndTagOpen, 8, "</"}, {mtEndTagName, 10, "p"}, {mtEndTagClose, 11, ">"}},
     {}},
    {"LessThanBeforeJapaneseJoinsText", "<日本",
     {{mtText, 0, "<日本"}},
     {{1001, 0, 1}}},
    {"LessThanBeforeBlank", "a < b",
     {{mtText, 0, "a "}, {mtText, 2, "< b"}},
     {{1001, 2, 1}}},
    {"LoneLessThanAtEnd", "x<", {{mtText, 0, "x"}}, {{1001, 1, 1}}},
    {"BangWithoutKeyword", "<!x",
     {{mtText, 0, "<!x"}},
     {{1001, 0, 1}}},
    {"SlashWithoutName", "</ p>",
     {{mtText, 0, "</ p"}},
     {{1001, 0, 1}, {1002, 4, 1}}},
    {"NulEndsInput", std::string("a\0<b>", 5), {{mtText, 0, "a"}}, {}},
    {"NulEndsQuotedValue", std::string("<a b='x\0'>", 10),
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "'x"}},
     {{1201, 0, 7}, {1412, 5, 2}}},
    {"NulEndsComment", std::string("<!-- x\0-->", 10), {{mtComment, 0, "<!-- x"}}, {{1501, 0, 4}}},
    {"NulEndsRawText", std::string("<script>x\0</script>", 19),
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "script"}, {mtTagClose, 7, ">"}, {mtRawText, 8, "x"}},
     {}},

    // Comments, declarations, instructions, marked sections.
    {"Comment", "<!-- a -- b -->x",
     {{mtComment, 0, "<!-- a -- b -->"}, {mtText, 15, "x"}},
     {}},
    {"CommentNotClosed", "<!-- x", {{mtComment, 0, "<!-- x"}}, {{1501, 0, 4}}},
    {"DocTypeAnyCase", "<!doctype html>", {{mtDocType, 0, "<!doctype html>"}}, {}},
    {"DocTypeCutOffAtEnd", "<!DOCTYPE html",
     {{mtDocType, 0, "<!DOCTYPE html"}},
     {{1121, 0, 13}}},
    {"DocTypeCutOffByTag", "<!DOCTYPE html <p>",
     {{mtDocType, 0, "<!DOCTYPE html "}, {mtTagOpen, 15, "<"}, {mtTagName, 16, "p"},
      {mtTagClose, 17, ">"}},
     {{1121, 0, 14}}},
    {"XmlDeclaration", "<?xml version='1.0'?>", {{mtXmlDecl, 0, "<?xml version='1.0'?>"}}, {}},
    {"XmlDeclarationWithoutQuestionMark", "<?xml version='1.0'>",
     {{mtXmlDecl, 0, "<?xml version='1.0'>"}},
     {{1101, 0, 20}}},
    {"XmlDeclarationCutOff", "<?xml version",
     {{mtXmlDecl, 0, "<?xml version"}},
     {{1101, 0, 12}}},
    {"XmlStylesheetIsAnInstruction", "<?xml-stylesheet href='a'?>",
     {{mtProcInstr, 0, "<?xml-stylesheet href='a'?>"}},
     {}},
    {"InstructionCutOff", "<?php x",
     {{mtProcInstr, 0, "<?php x"}},
     {{1131, 0, 6}}},
    {"CDataAnyCase", "<![cdata[x]y]]>z",
     {{mtCData, 0, "<![cdata[x]y]]>"}, {mtText, 15, "z"}},
     {}},
    {"CDataCutOff", "<![CDATA[ a ] b",
     {{mtCData, 0, "<![CDATA[ a ] b"}},
     {{1141, 0, 8}}},

    // Start tags.
    {"EmptyElementTag", "<br/>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "br"}, {mtEmptyTagClose, 3, "/>"}},
     {}},
    {"SlashApartFromGreaterThan", "<br / >",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "br"}, {mtTagError, 4, "/"}, {mtTagClose, 6, ">"}},
     {{1202, 4, 1}}},
    {"SlashFollowedByJunk", "<a /x y>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtTagError, 3, "/x"}, {mtAttrName, 6, "y"},
      {mtTagClose, 7, ">"}},
     {{1202, 3, 2}}},
    {"MinimizedAttribute", "<input checked>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "input"}, {mtAttrName, 7, "checked"},
      {mtTagClose, 14, ">"}},
     {}},
    {"UnquotedValueEndsBeforeEmptyTagClose", "<a href=x/>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "href"}, {mtEquals, 7, "="},
      {mtAttrValue, 8, "x"}, {mtEmptyTagClose, 9, "/>"}},
     {}},
    {"UnquotedValueWithSlashNeedsQuotes", "<a href=x/y>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "href"}, {mtEquals, 7, "="},
      {mtAttrValue, 8, "x/y"}, {mtTagClose, 11, ">"}},
     {{2413, 8, 3}}},
    {"UnquotedValueWithLessThan", "<a b=x<y>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "x<y"}, {mtTagClose, 8, ">"}},
     {{2413, 5, 3}, {1001, 6, 1}}},
    {"SingleQuotedValuesWithoutBlank", "<a b='1'c='2'>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "'1'"}, {mtAttrName, 8, "c"}, {mtEquals, 9, "="},
      {mtAttrValue, 10, "'2'"}, {mtTagClose, 13, ">"}},
     {{3402, 8, 1}}},
    {"DoubleQuotedValuesWithoutBlank", "<a b=\"1\"c=\"2\">",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "\"1\""}, {mtAttrName, 8, "c"}, {mtEquals, 9, "="},
      {mtAttrValue, 10, "\"2\""}, {mtTagClose, 13, ">"}},
     {{3402, 7, 2}}},
    {"QuotedValueSpansLinesAndOtherQuote", "<a b=\"x'\r\ny\">",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "\"x'\r\ny\""}, {mtTagClose, 12, ">"}},
     {}},
    {"ValueMissingBeforeClose", "<a b=>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtTagClose, 5, ">"}},
     {{1411, 4, 1}}},
    {"ValueMissingBeforeBlankAndClose", "<a b = >",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 5, "="},
      {mtTagClose, 7, ">"}},
     {{1411, 5, 2}}},
    {"DoubledEquals", "<a b==c>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtTagError, 5, "=c"}, {mtTagClose, 7, ">"}},
     {{1411, 4, 1}, {1202, 5, 2}}},
    {"StrayLessThanInTagBeforeName", "<a <b>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "<b"}, {mtTagClose, 5, ">"}},
     {{1001, 3, 1}}},
    {"StrayLessThanInTagBeforeBlank", "<a < b>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtTagError, 3, "<"}, {mtAttrName, 5, "b"},
      {mtTagClose, 6, ">"}},
     {{1001, 3, 1}, {1202, 4, 0}}},
    {"JunkInTag", "<a @x=1>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtTagError, 3, "@x=1"}, {mtTagClose, 7, ">"}},
     {{1202, 3, 4}}},

    // Unfinished start tags.
    {"StartTagCutOff", "<a", {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}}, {{1201, 0, 2}}},
    {"StartTagCutOffAfterSlash", "<a /",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtTagError, 3, "/"}},
     {{1201, 0, 4}, {1201, 0, 4}}},
    {"QuoteNotClosed", "<a b='x",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="},
      {mtAttrValue, 5, "'x"}},
     {{1201, 0, 7}, {1412, 5, 2}}},
    {"ValueMissingAtEnd", "<a b=",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "a"}, {mtAttrName, 3, "b"}, {mtEquals, 4, "="}},
     {{1201, 0, 5}, {1411, 4, 1}}},

    // End tags.
    {"EndTagWithExtraString", "</p x>",
     {{mtEndTagOpen, 0, "</"}, {mtEndTagName, 2, "p"}, {mtEndTagClose, 4, "x>"}},
     {{1202, 4, 1}}},
    {"EndTagCutOff", "</p",
     {{mtEndTagOpen, 0, "</"}, {mtEndTagName, 2, "p"}},
     {{1301, 0, 3}}},
    {"EndTagCutOffAfterJunk", "</p x",
     {{mtEndTagOpen, 0, "</"}, {mtEndTagName, 2, "p"}},
     {{1301, 0, 5}}},

    // Raw text of script and style.
    {"ScriptCommentHidesEndTag", "<script><!-- </b> --></script>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "script"}, {mtTagClose, 7, ">"},
      {mtRawText, 8, "<!-- </b> -->"}, {mtEndTagOpen, 21, "</"},
      {mtEndTagName, 23, "script"}, {mtEndTagClose, 29, ">"}},
     {}},
    {"ScriptEndsAtFirstEndTagOpen", "<script>a<b>c</x>d</script>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "script"}, {mtTagClose, 7, ">"},
      {mtRawText, 8, "a<b>c"}, {mtEndTagOpen, 13, "</"}, {mtEndTagName, 15, "x"},
      {mtEndTagClose, 16, ">"}, {mtText, 17, "d"}, {mtEndTagOpen, 18, "</"},
      {mtEndTagName, 20, "script"}, {mtEndTagClose, 26, ">"}},
     {}},
    {"EmptyStyleGivesEmptyRawText", "<style>  </style>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "style"}, {mtTagClose, 6, ">"},
      {mtRawText, 9, ""}, {mtEndTagOpen, 9, "</"}, {mtEndTagName, 11, "style"},
      {mtEndTagClose, 16, ">"}},
     {}},
    {"EmptyScriptTagStillStartsRawText", "<script/>a<b></script>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "script"}, {mtEmptyTagClose, 7, "/>"},
      {mtRawText, 9, "a<b>"}, {mtEndTagOpen, 13, "</"}, {mtEndTagName, 15, "script"},
      {mtEndTagClose, 21, ">"}},
     {}},
    {"RawTextRunsToEnd", "<script>x<!--</y>",
     {{mtTagOpen, 0, "<"}, {mtTagName, 1, "script"}, {mtTagClose, 7, ">"},
      {mtRawText, 8, "x<!--</y>"}},
     {}},
};

// The last argument names each test after its case instead of by its index, so a single case can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, HBaseParserTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(HBaseParserXhtmlTest, EveryUnquotedValueNeedsQuotes) {
  // The value "c" at 5 would pass under the default rules and "e/f" at 9 would get 2413. Here both
  // get 2414, and only the quoted 'h' stays without a message.
  const Scan scan = Tokenize("<a b=c d=e/f g='h'>", true);
  EXPECT_EQ(scan.messages, (std::vector<Msg>{{2414, 5, 1}, {2414, 9, 3}}));
}

// With SGML's marked sections, an INCLUDE section's marks are tokens of
// their own: the text before a "]]>" that closes one ends there, while a
// "]]>" outside any section is text and a stray ">". The outermost section not closed
// is reported at the end.
TEST(HBaseParserSgmlTest, IncludeSectionMarksEndText) {
  THErrors errors;
  THBaseParser parser(std::make_shared<const std::string>("<![ TEMP [a]]]>b]]><![[<![include[c"),
                      errors);
  parser.SgmlMarkedSections = true;
  std::vector<Tok> tokens;
  for (THTokenKind kind = parser.Next(); kind != mtEnd; kind = parser.Next())
    tokens.push_back({kind, parser.TokenStart(), parser.TokenText()});
  EXPECT_EQ(tokens, (std::vector<Tok>{{mtSectionMark, 0, "<![ TEMP ["},
                                      {mtText, 10, "a]"},
                                      {mtSectionMark, 12, "]]>"},
                                      {mtText, 15, "b]]"},
                                      {mtSectionMark, 18, "><![["},  // a stray ">" joins the next token
                                      {mtSectionMark, 23, "<![include["},
                                      {mtText, 34, "c"}}));
  ASSERT_EQ(errors.Count(), 2);
  EXPECT_EQ((Msg{errors.Codes(1), errors.Positions(1), errors.Lengths(1)}), (Msg{1142, 19, 3}));
}

// Text is read several bytes at a time: whatever byte stands at whatever
// offset of a run, only NUL, "<" and ">" end it, and exactly there.
TEST(HBaseParserTextTest, OnlyNulAndAngleBracketsEndText) {
  // Long enough for several multi-byte steps, so the tested byte falls on every offset within a
  // step and also into the remainder.
  constexpr int32_t kRun = 40;
  // Starts at 1 because the first byte must remain an "x": a blank there would be skipped and a
  // "<" could begin a tag, so the token would not be this text.
  for (int32_t at = 1; at < kRun; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text(kRun, 'x');
      // Values from 128 up become negative where char is signed. They must not be mistaken for an
      // end of text.
      text[at] = static_cast<char>(byte);
      THErrors errors;
      THBaseParser parser(std::make_shared<const std::string>(text), errors);
      // ASSERT rather than EXPECT, in this loop of about ten thousand rounds, stops at the first
      // failure instead of flooding the output.
      ASSERT_EQ(parser.Next(), mtText);
      const bool ends = byte == '\0' || byte == '<' || byte == '>';
      // With "<" at offset 7 the token has length 7, so the ending byte is not part of it. With
      // any harmless byte there the token runs through all 40.
      ASSERT_EQ(parser.TokenLength(), ends ? at : kRun) << "byte " << byte << " at " << at;
    }
  }
}

TEST(HBaseParserTokenTest, StartLengthAndTextAgree) {
  THErrors errors;
  THBaseParser parser(std::make_shared<const std::string>("<p id=x>"), errors);
  // Asking before the first Next is allowed and gives the same kind as the end of the text.
  EXPECT_EQ(parser.TokenKind(), mtEnd);  // before the first token
  // Three steps lead past "<" and "p" to the attribute name "id", which starts at offset 3. The
  // blank before it is skipped and gives no token.
  parser.Next();
  parser.Next();
  parser.Next();
  EXPECT_EQ(parser.TokenKind(), mtAttrName);
  EXPECT_EQ(parser.TokenStart(), 3);
  EXPECT_EQ(parser.TokenLength(), 2);
  EXPECT_EQ(parser.TokenText(), "id");
  // The view and the copied text must show the same bytes.
  EXPECT_EQ(parser.TokenView(), "id");
}

TEST(HBaseParserMessagesTest, TextsAsShownToTheUser) {
  // The codes are written as plain numbers and cast below, so a renumbered enumeration fails here
  // instead of changing along with the test. The texts are spelled out for the same reason:
  // Tokenize compares messages only with the table itself and would not notice a changed wording.
  const struct {
    int32_t code;
    const char* text;
  } expected[] = {
      {1001, "文字\"<\"を直接書くことはできません"},
      {1002, "文字\">\"を直接書くことはできません"},
      {1101, "XML宣言が途中で切れています"},
      {1121, "DOCTYPE宣言が途中で切れています"},
      {1131, "処理命令が途中で切れています"},
      {1141, "CDATAマーク区間が途中で切れています"},
      {1201, "開始タグが閉じられていません"},
      {1202, "タグ内に余計な文字列があります"},
      {1301, "終了タグが閉じられていません"},
      {1411, "属性値がありません"},
      {1412, "属性値の引用符が閉じられていません"},
      {1501, "閉じられていないコメントがあります"},
      {2413, "この属性値には引用符が必要です"},
      {2414, "XHTMLではすべての属性値に引用符が必要です"},
      {3402, "属性値と次の属性名との間に空白がありません"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(ParseMessage(static_cast<ParseMsg>(e.code)).text, e.text) << e.code;
}

}  // namespace
}  // namespace tarvel
