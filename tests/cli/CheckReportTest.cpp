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

// What XML 1.0 cannot hold, even as a reference, becomes visible text;
// what an attribute value would lose becomes a reference.
TEST(CheckReportTest, XmlTextsAreWellFormedWhateverTheBytes) {
  const struct {
    std::string_view text;
    std::string_view xml;
  } cases[] = {
      {"<a href=\"x&y\">'", "&lt;a href=&quot;x&amp;y&quot;&gt;&apos;"},
      {"\t\n\r", "&#9;&#10;&#13;"},
      {std::string_view("\x01\x00\x1F\x7F", 4), R"(\x01\x00\x1F\x7F)"},
      {"日本", "日本"},
      {"x\xFFy\xE6\x97", R"(x\xFFy\xE6\x97)"},        // not UTF-8
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", R"(\xEF\xBF\xBE\xEF\xBF\xBF)" "\xEF\xBF\xBD"},  // U+FFFE, U+FFFF, U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.text), c.xml) << c.text;
}

}  // namespace
}  // namespace tarvel
