// The problems window after F9: every message of the site, its filters by
// level, key and folder with the counts per key, opening the page at a
// message, and the saved report read back.
#include <QComboBox>
#include <QTest>
#include <QTreeView>

#include "SiteTestSupport.h"
#include "app/EditorTabs.h"
#include "app/ProblemsModel.h"
#include "app/ProblemsWindow.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

class ProblemsWindowTest : public SiteTest {
 protected:
  TProblemsWindow& Problems() {
    window_->ShowProblems();
    return window_->Problems();
  }
  static void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // The keys of the rows shown, top to bottom.
  static std::vector<std::string> Keys(const TProblemsModel& model) {
    std::vector<std::string> keys;
    for (int row = 0; row < model.rowCount(); ++row)
      keys.emplace_back(model.At(row).Finding().Def().key);
    return keys;
  }
};

TEST_F(ProblemsWindowTest, ListsEveryMessageAndFiltersByLevelKeyAndFolder) {
  WriteSite();
  TProblemsWindow& problems = Problems();
  EXPECT_EQ(problems.Model()->rowCount(), 0);
  CheckList();  // the window follows the run
  TProblemsModel& model = *problems.Model();
  EXPECT_EQ(Keys(model), (std::vector<std::string>{"lt-in-text", "undefined-element",
                                                   "link-target-missing", "start-tag-missing",
                                                   "no-doctype", "checked-as",
                                                   "anchor-missing-in-page"}));
  // Level: errors only, then level 3.
  Choose(problems.LevelBox(), 1);
  EXPECT_EQ(model.rowCount(), 5);
  Choose(problems.LevelBox(), 5);
  EXPECT_EQ(Keys(model), (std::vector<std::string>{"no-doctype", "checked-as"}));
  Choose(problems.LevelBox(), 0);
  // Key: each entry says how many messages it has.
  const int key = problems.KeyBox()->findText("2701 link-target-missing (1)");
  ASSERT_GT(key, 0);
  Choose(problems.KeyBox(), key);
  EXPECT_EQ(Keys(model), std::vector<std::string>{"link-target-missing"});
  Choose(problems.KeyBox(), 0);
  // Folder: its pages and those below it.
  const int sub = problems.FolderBox()->findText(QString::fromStdString(Path("sub")));
  ASSERT_GT(sub, 0);
  Choose(problems.FolderBox(), sub);
  EXPECT_EQ(Keys(model), std::vector<std::string>{"anchor-missing-in-page"});
  Choose(problems.FolderBox(), problems.FolderBox()->findText(QString::fromStdString(site_.Path())));
  EXPECT_EQ(model.rowCount(), 7);

  // Sorted by a column, the filter still applies.
  problems.View()->sortByColumn(TProblemsModel::colKey, Qt::AscendingOrder);
  EXPECT_EQ(Keys(model).front(), "anchor-missing-in-page");
  Choose(problems.LevelBox(), 5);
  EXPECT_EQ(Keys(model), (std::vector<std::string>{"checked-as", "no-doctype"}));
}

TEST_F(ProblemsWindowTest, EnterOpensThePageWithTheMessageSelected) {
  WriteSite();
  CheckList();
  window_->show();
  TProblemsWindow& problems = Problems();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&problems));
  // The broken link of errors.html.
  problems.View()->sortByColumn(TProblemsModel::colCode, Qt::DescendingOrder);
  int row = 0;
  while (problems.Model()->At(row).Finding().Def().code != 2701) ++row;
  const TFinding& finding = problems.Model()->At(row).Finding();
  problems.View()->setCurrentIndex(problems.Model()->index(row, 0));
  problems.View()->setFocus();
  QTest::keyClick(problems.View(), Qt::Key_Return);

  TSourcePage* page = window_->Editors().ActivePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Record().FileName, Path("errors.html"));
  TSourceEditor* editor = page->Editor();
  EXPECT_EQ(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), finding.position);
  EXPECT_EQ(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
            finding.position + finding.length);
  EXPECT_EQ(editor->Bytes().substr(static_cast<size_t>(finding.position), 11), "\"gone.html\"");
}

// The report in HTML says what the run found: its counts are those of the
// window's list; the CSV holds a line per message.
TEST_F(ProblemsWindowTest, SavedReportsHoldWhatTheRunFound) {
  WriteSite();
  CheckList();
  TProblemsWindow& problems = Problems();
  const std::string html = HomePath("report.html");
  const std::string csv = HomePath("report.csv");
  ASSERT_TRUE(problems.SaveReport(html));
  ASSERT_TRUE(problems.SaveReport(csv));

  const std::string page = ReadFileBytes(html);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  // The summary's numbers, from its attributes (written out rather than with
  // std::regex, which the sanitizer build's -O1 warns about).
  const auto attribute = [&page](const std::string& name) {
    const size_t start = page.find(" " + name + "=\"");
    if (start == std::string::npos) return std::string("(none)");
    const size_t value = start + name.size() + 3;
    return page.substr(value, page.find('"', value) - value);
  };
  EXPECT_EQ(attribute("data-pages"), "4");
  EXPECT_EQ(attribute("data-error-pages"), "2");
  EXPECT_EQ(attribute("data-warning-pages"), "1");
  EXPECT_EQ(attribute("data-broken-link-pages"), "2");
  EXPECT_EQ(attribute("data-suppressed"), "0");
  EXPECT_EQ(attribute("data-messages"), std::to_string(problems.Model()->Total()));
  const auto rows = [](const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(rows(page, "<tr class=\"message "), problems.Model()->Total());
  EXPECT_EQ(rows(page, "<section class=\"page\""), 3);
  EXPECT_EQ(rows(ReadFileBytes(csv), "\r\n"), problems.Model()->Total() + 1);

  // A report that cannot be written says so.
  std::vector<std::string> errors;
  problems.ShowError = [&errors](const std::string& message) { errors.push_back(message); };
  EXPECT_FALSE(problems.SaveReport(HomePath("no-such-folder/report.html")));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("報告を保存できませんでした")) << errors[0];
}

}  // namespace
}  // namespace tarvel
