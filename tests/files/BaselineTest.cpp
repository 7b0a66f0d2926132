#include "files/Baseline.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

TReportedMessage Finding(std::string_view key, std::string_view text, int32_t line,
                         std::string_view lineText) {
  return {MessageByKey(key), text, 0, 0, {line, 1}, {}, lineText};
}

TEST(BaselineTest, KnowsFindingsByTheirLinesContentNotItsNumber) {
  const TestFolder site;
  const std::string file = site.Path() + "/ci/baseline.txt";
  const std::string page = site.Path() + "/docs/a.html";
  TBaseline taken(file);
  taken.Add(page, Finding("lt-in-text", "t", 3, "<p>1 < 2</p>"));
  taken.Add(page, Finding("lt-in-text", "t", 9, "<p>1 < 2</p>"));
  taken.Add(page, Finding("undefined-element", "u", 4, "<font>"));
  std::filesystem::create_directories(site.Path() + "/ci");
  taken.Write();
  const std::string written = ReadFileBytes(file);
  EXPECT_TRUE(written.starts_with("tarvel-baseline 1\n")) << written;
  EXPECT_NE(written.find("\n2 lt-in-text "), std::string::npos) << written;
  EXPECT_NE(written.find(" ../docs/a.html\n"), std::string::npos) << written;

  TBaseline known(file);
  std::string reason;
  ASSERT_TRUE(known.Read(reason)) << reason;
  // Moved down and indented other wise: still known, twice and no more.
  EXPECT_TRUE(known.Absorb(page, Finding("lt-in-text", "t", 30, "  <p>1 < 2</p>\t")));
  EXPECT_TRUE(known.Absorb(page, Finding("lt-in-text", "t", 31, "<p>1 < 2</p>")));
  EXPECT_FALSE(known.Absorb(page, Finding("lt-in-text", "t", 32, "<p>1 < 2</p>")));
  EXPECT_FALSE(known.Absorb(page, Finding("undefined-element", "u", 4, "<font> changed")));
  EXPECT_FALSE(known.Absorb(page, Finding("undefined-element", "v", 4, "<font>")));
  EXPECT_FALSE(known.Absorb(site.Path() + "/b.html", Finding("undefined-element", "u", 4, "<font>")));
  EXPECT_TRUE(known.Absorb(page, Finding("undefined-element", "u", 4, "<font>")));
}

TEST(BaselineTest, AFileOfAnotherFormIsRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"", "1"},
      {"tarvel-baseline 2\n", "1"},
      {"tarvel-baseline 1\n1 lt-in-text 0123456789abcdef a.html\nx lt-in-text "
       "0123456789abcdef a.html\n",
       "3"},
      {"tarvel-baseline 1\n0 lt-in-text 0123456789abcdef a.html\n", "2"},
      {"tarvel-baseline 1\n1 lt-in-text 0123 a.html\n", "2"},
      {"tarvel-baseline 1\n1 lt-in-text 0123456789abcdef\n", "2"},
  };
  const TestFolder site;
  const std::string file = site.Path() + "/baseline.txt";
  for (const Case& c : cases) {
    WriteFileBytes(file, c.text);
    TBaseline baseline(file);
    std::string reason;
    EXPECT_FALSE(baseline.Read(reason)) << c.text;
    EXPECT_NE(reason.find(std::string(c.line) + "行目"), std::string::npos) << reason;
  }
  TBaseline missing(site.Path() + "/none.txt");
  std::string reason;
  EXPECT_FALSE(missing.Read(reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace tarvel
