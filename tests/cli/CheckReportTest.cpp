#include "cli/CheckReport.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel {
namespace {

TEST(CheckReportTest, LinesAndColumnsCountCharacters) {
  const std::string text = "ab\r\n日本語x\r\n\r\nz";
  LineCounter lines(text);
  const struct {
    int32_t offset, line, column;
  } cases[] = {
      {0, 1, 1}, {2, 1, 3}, {4, 2, 1}, {7, 2, 2}, {13, 2, 4}, {16, 3, 1}, {18, 4, 1}, {19, 4, 2},
      {3, 1, 4},  // asked out of order
      {99, 4, 2},  // past the end: the end
  };
  for (const auto& c : cases) {
    const LineCounter::Position at = lines.At(c.offset);
    EXPECT_EQ(at.line, c.line) << c.offset;
    EXPECT_EQ(at.column, c.column) << c.offset;
  }
  // Bytes that are not UTF-8 count one character each, a cut-off sequence
  // before a line feed too.
  LineCounter broken("x\xE6\x97\ny\xFFz");
  EXPECT_EQ(broken.At(3).column, 4);
  const LineCounter::Position last = broken.At(6);
  EXPECT_EQ(last.line, 2);
  EXPECT_EQ(last.column, 3);
}

TEST(CheckReportTest, JsonStringsAreValidWhateverTheBytes) {
  EXPECT_EQ(JsonString("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(JsonString("\r\n\t\x01"), R"("\u000d\u000a\u0009\u0001")");
  EXPECT_EQ(JsonString("日本"), "\"日本\"");
  // A byte that is no UTF-8 stays visible: the JSON text \\xFF reads as \xFF.
  EXPECT_EQ(JsonString("x\xFFy\xE6\x97"), R"("x\\xFFy\\xE6\\x97")");
}

TEST(CheckReportTest, PrintableNamesKeepTheirLine) {
  EXPECT_EQ(PrintableName("a\nb\tc\x7F\x01.html"), R"(a\nb\x09c\x7F\x01.html)");
  EXPECT_EQ(PrintableName("日本 \\x.html"), "日本 \\x.html");
}

}  // namespace
}  // namespace tarvel
