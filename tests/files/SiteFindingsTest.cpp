#include "files/SiteFindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckJobSupport.h"
#include "CheckerTestSupport.h"
#include "TestSupport.h"
#include "files/CheckJob.h"

namespace tarvel {
namespace {

// A small site: one page clean, one with errors and a broken link, one with
// warnings only (no DOCTYPE), one with a broken link only; a style sheet
// with a broken address; and an image.
class SiteFindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string head = kStrictDocTypeLine + "<title>t</title>\n";
    Write("clean.html", head + "<p><a href=\"errors.html\">x</a></p>");
    Write("errors.html", head + "<p>1 < 2<blink>b</blink><a href=\"gone.html\">x</a></p>");
    Write("warnings.html", "<title>t</title><p>x</p>");
    Write("broken.html", head + "<p><a href=\"#nowhere\">x</a></p>");
    Write("style.css", "p { background: url(gone.png) }\n");
    Write("image.gif", "GIF89a");
    RunCheckJob(job_, paths_, findings_, 2);
  }
  void Write(const std::string& name, const std::string& bytes) {
    paths_.push_back(site_.Path() + "/" + name);
    WriteFileBytes(paths_.back(), bytes);
  }
  const TRowFindings& Of(const std::string& name) const {
    return findings_.Of(site_.Path() + "/" + name);
  }

  TestFolder site_;
  std::vector<std::string> paths_;
  TCheckJob job_{InitSettingsTree(), ""};
  TSiteFindings findings_;
};

TEST_F(SiteFindingsTest, CountsEachRowsErrorsWarningsAndBrokenLinks) {
  const struct {
    const char* name;
    int32_t errors, warnings, brokenLinks;
  } cases[] = {
      {"clean.html", 0, 0, 0},
      // "<", the unknown element, the missing target, and the "</p>" that the
      // unknown element left without its paragraph.
      {"errors.html", 4, 0, 1},
      {"warnings.html", 0, 2, 0},  // no DOCTYPE, checked as Transitional
      {"broken.html", 1, 0, 1},
      {"style.css", 1, 0, 1},
      {"image.gif", 0, 0, 0},
  };
  int64_t total = 0;
  for (const auto& c : cases) {
    const TRowFindings& row = Of(c.name);
    EXPECT_EQ(row.counts.errors, c.errors) << c.name;
    EXPECT_EQ(row.counts.warnings, c.warnings) << c.name;
    EXPECT_EQ(row.counts.brokenLinks, c.brokenLinks) << c.name;
    total += static_cast<int64_t>(row.messages.size());
  }
  EXPECT_EQ(findings_.MessageCount(job_.List()), total);
  const TRowFindings& errors = Of("errors.html");
  ASSERT_FALSE(errors.messages.empty());
  EXPECT_EQ(errors.messages.front().Def().key, "lt-in-text");
  EXPECT_EQ(errors.messages.front().start, (TTextPlace{3, 6}));
  EXPECT_FALSE(Of("missing.html").finished);
}

TEST_F(SiteFindingsTest, SummaryAndFilterAgreeWithTheCounts) {
  EXPECT_EQ(SiteSummaryText(findings_.Summary(job_.List())),
            "HTML 4 ページ: エラー 2 ページ, 警告 1 ページ, リンク切れ 2 ページ, 抑制 0");
  const struct {
    TSiteFilter filter;
    bool hideNotices;
    std::vector<std::string> names;
  } cases[] = {
      {TSiteFilter::All,
       false,
       {"broken.html", "clean.html", "errors.html", "warnings.html", "style.css", "image.gif"}},
      // The style sheet's broken address is an error, not a page's.
      {TSiteFilter::Problems, false, {"broken.html", "errors.html", "warnings.html", "style.css"}},
      {TSiteFilter::Problems, true, {"broken.html", "errors.html", "style.css"}},
      {TSiteFilter::Errors, false, {"broken.html", "errors.html", "style.css"}},
      {TSiteFilter::BrokenLinks, false, {"broken.html", "errors.html", "style.css"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (int32_t row = 0; row < job_.List().Count(); ++row)
      if (findings_.Passes(job_.List().Rows(row), c.filter, c.hideNotices))
        names.emplace_back(job_.List().Rows(row).Record->Name());
    EXPECT_EQ(names, c.names) << static_cast<int>(c.filter) << c.hideNotices;
  }
}

}  // namespace
}  // namespace tarvel
