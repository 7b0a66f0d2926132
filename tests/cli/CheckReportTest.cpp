#include "cli/CheckReport.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel {
namespace {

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
