// The file list as a site view after F9: the count columns, the sort by any
// column, the filter and its actions, the summary in the status bar, and
// the layout kept in the INI file.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>

#include "SiteTestSupport.h"
#include "app/FileListModel.h"
#include "app/ListCommands.h"
#include "app/MainSettings.h"
#include "app/SiteView.h"
#include "defs/RegMng.h"

namespace tarvel {
namespace {

class SiteViewTest : public SiteTest {};

TEST_F(SiteViewTest, CountsEachPageAndSumsUpTheRunInTheStatusBar) {
  WriteSite();
  // Before any run the counts are empty.
  EXPECT_FALSE(Cell("errors.html", TFileListModel::colErrors).isValid());
  CheckList();
  const struct {
    const char* name;
    QVariant errors, warnings, brokenLinks;
  } cases[] = {
      {"clean.html", 0, 0, 0},      {"errors.html", 4, 0, 1},  {"warnings.html", 0, 2, 0},
      {"sub/broken.html", 1, 0, 1}, {"notes.txt", {}, {}, {}},  // no page: no counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cell(c.name, TFileListModel::colErrors), c.errors) << c.name;
    EXPECT_EQ(Cell(c.name, TFileListModel::colWarnings), c.warnings) << c.name;
    EXPECT_EQ(Cell(c.name, TFileListModel::colBrokenLinks), c.brokenLinks) << c.name;
  }
  EXPECT_EQ(
      window_->StatusBar1->text().toStdString(),
      "チェック終了 - HTML 4 ページ: エラー 2 ページ, 警告 1 ページ, リンク切れ 2 ページ, 抑制 0");
  // The last column reaches the view's edge.
  EXPECT_TRUE(window_->ListView1->header()->stretchLastSection());
}

TEST_F(SiteViewTest, SortsByAnyColumnAndKeepsTheSelectionOnItsFiles) {
  WriteSite();
  CheckList();
  // The list's own order first: HTML by folder and name, then the rest.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"clean.html", "errors.html", "warnings.html",
                                               "broken.html", "notes.txt"}));
  window_->ListView1->sortByColumn(TFileListModel::colErrors, Qt::DescendingOrder);
  EXPECT_EQ(Shown().front(), "errors.html");
  EXPECT_EQ(Shown()[1], "broken.html");
  EXPECT_EQ(Shown().back(), "notes.txt");  // no count sorts below 0
  window_->ListView1->sortByColumn(TFileListModel::colWarnings, Qt::DescendingOrder);
  EXPECT_EQ(Shown().front(), "warnings.html");
  window_->ListView1->sortByColumn(TFileListModel::colName, Qt::AscendingOrder);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"broken.html", "clean.html", "errors.html",
                                               "notes.txt", "warnings.html"}));

  // A chosen row is the file's, wherever the sort shows it.
  window_->ListView1->selectionModel()->select(
      ViewIndexOf(*window_->ListView1, window_->FileList().RowOf(Path("warnings.html"))),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(window_->SelectedRows(),
            std::vector<int32_t>{window_->FileList().RowOf(Path("warnings.html"))});
  Write("added.html", kStrictDocTypeLine + "<title>a</title><p>a</p>");
  window_->List().AddPaths({paths_.back()});
  EXPECT_EQ(window_->SelectedRows(),
            std::vector<int32_t>{window_->FileList().RowOf(Path("warnings.html"))});
}

TEST_F(SiteViewTest, FiltersByTheToolBarAndTheToolsMenu) {
  WriteSite();
  CheckList();
  TSiteView& site = window_->Site();
  const struct {
    TActionId action;
    bool hideNotices;
    std::vector<std::string> shown;
  } cases[] = {
      {TActionId::FilterProblems, false, {"errors.html", "warnings.html", "broken.html"}},
      {TActionId::FilterProblems, true, {"errors.html", "broken.html"}},
      {TActionId::FilterErrors, false, {"errors.html", "broken.html"}},
      {TActionId::FilterBrokenLinks, false, {"errors.html", "broken.html"}},
      // Files no page links to, of any kind; broken.html's broken link says more.
      {TActionId::FilterOrphans, false, {"clean.html", "warnings.html", "notes.txt"}},
      {TActionId::FilterOrphans, true, {"clean.html", "warnings.html", "notes.txt"}},
      {TActionId::FilterAll,
       true,
       {"clean.html", "errors.html", "warnings.html", "broken.html", "notes.txt"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(window_->RunAction(c.action));
    if (window_->Actions().Get(TActionId::HideNotices)->isChecked() != c.hideNotices) {
      ASSERT_TRUE(window_->RunAction(TActionId::HideNotices));
    }
    EXPECT_EQ(Shown(), c.shown) << EntryOf(c.action).name << c.hideNotices;
    EXPECT_EQ(site.FilterBox()->currentIndex(), static_cast<int>(site.Filter()));
  }
  // The tool bar's box and the menu's entries are one choice.
  emit site.FilterBox()->activated(static_cast<int>(TSiteFilter::Errors));
  EXPECT_EQ(site.Filter(), TSiteFilter::Errors);
  EXPECT_TRUE(window_->Actions().Get(TActionId::FilterErrors)->isChecked());
  EXPECT_FALSE(window_->Actions().Get(TActionId::FilterAll)->isChecked());
}

TEST_F(SiteViewTest, WidthsSortAndFilterAreKeptInTheIniFile) {
  window_->ListView1->setColumnWidth(TFileListModel::colTitle, 210);
  window_->ListView1->sortByColumn(TFileListModel::colWarnings, Qt::DescendingOrder);
  window_->Site().SetFilter(TSiteFilter::BrokenLinks, true);
  window_->Settings().SaveSettings();
  const std::string ini = ReadFileBytes(HomePath("tarvel.ini"));
  EXPECT_NE(ini.find("[FileList]"), std::string::npos) << ini;

  const auto again = NewWindow();
  EXPECT_EQ(again->ListView1->columnWidth(TFileListModel::colTitle), 210);
  EXPECT_EQ(again->ListView1->header()->sortIndicatorSection(), TFileListModel::colWarnings);
  EXPECT_EQ(again->ListView1->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(again->Site().Filter(), TSiteFilter::BrokenLinks);
  EXPECT_TRUE(again->Site().HideNotices());
  EXPECT_TRUE(again->Actions().Get(TActionId::FilterBrokenLinks)->isChecked());

  // Values out of range fall back to the defaults.
  auto& settings = again->Settings().RegManager1();
  settings.Filer("ListFilter").WriteInteger(9);
  settings.Filer("ListColumns").WriteString("x,-5");
  again->Site().LoadLayout(settings);
  EXPECT_EQ(again->Site().Filter(), TSiteFilter::All);
  EXPECT_EQ(again->ListView1->columnWidth(TFileListModel::colName), 150);
}

}  // namespace
}  // namespace tarvel
