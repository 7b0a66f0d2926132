// F9, F12 and the progress window, on small sites in a test folder, with
// the results held against the built tarvel-check's.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CheckerTestSupport.h"
#include "app/CheckCommands.h"
#include "app/FileListModel.h"
#include "app/Icons.h"
#include "app/ProgressWindow.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "files/SiteRoots.h"

namespace tarvel {
namespace {

std::string Page(const std::string& title, const std::string& body) {
  return kStrictDocTypeLine + "<title>" + title + "</title>\n" + body + "\n";
}

// A page that takes a while to check, so that a test can act during it.
std::string SlowPage() {
  std::string body;
  for (int i = 0; i < 120000; ++i) body += "<p>段落 <em>" + std::to_string(i) + "</em></p>\n";
  return Page("slow", body);
}

// tarvel-check's report on `folder`: path -> the row as it prints it.
// The rows of tarvel-check's report, by path; a file it lists among the
// orphans has the information the desktop list shows for it.
std::map<std::string, QJsonObject> CheckerRows(const std::string& folder,
                                               const std::string& options = "") {
  const std::string command = "'" TARVEL_CHECK_PATH "' --orphans --format=json " + options + " '" +
                              folder + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  std::map<std::string, QJsonObject> rows;
  const QJsonDocument report = QJsonDocument::fromJson(QByteArray::fromStdString(out));
  for (const QJsonValue file : report.object()[QStringLiteral("files")].toArray())
    rows[file[QStringLiteral("path")].toString().toStdString()] = file.toObject();
  for (const QJsonValue orphan : report.object()[QStringLiteral("orphans")].toArray()) {
    QJsonObject& row = rows[orphan.toString().toStdString()];
    if (row[QStringLiteral("info")].toString().isEmpty())
      row[QStringLiteral("info")] = QString::fromUtf8(FilesText::NotLinked);
  }
  return rows;
}

class CheckCommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = NewWindow();
  }

  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = site_.Path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
    paths_.push_back(path.string());
  }
  void AddWritten() { window_->FileList().AddFileList(paths_); }
  TFileListRow& Row(int32_t row) { return window_->FileList().Rows(row); }
  int32_t RowOf(const std::string& name) {
    for (int32_t row = 0; row < window_->FileList().Count(); ++row)
      if (Row(row).Record->FileName == site_.Path() + "/" + name) return row;
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }
  std::string Status() const { return window_->StatusBar1->text().toStdString(); }

  // Runs F9 while `during` is called every millisecond with the progress
  // window, or nullptr while none is shown.
  void CheckWhile(const std::function<void(TFormProgress*)>& during) {
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      during(dynamic_cast<TFormProgress*>(QApplication::activeModalWidget()));
    });
    probe.start(1);
    ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  }

  TestFolder site_;
  std::vector<std::string> paths_;
  std::unique_ptr<TFormTarvMain> window_;
};

// The second sample site, as files and as a site: the desktop list and
// tarvel-check give every row the same icon and information.
TEST_F(CheckCommandsTest, ThePersonalSampleSiteGetsTarvelChecksVerdictsInBothModes) {
  std::filesystem::copy(TARVEL_SAMPLES_DIR "/personal-site", site_.Path(),
                        std::filesystem::copy_options::recursive);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site_.Path()))
    if (entry.is_regular_file()) paths_.push_back(entry.path().string());
  AddWritten();
  for (const bool siteMode : {false, true}) {
    SCOPED_TRACE(siteMode ? "site" : "files");
    if (siteMode) window_->FileList().Sites.Add(site_.Path(), SplitIndexFiles(""));
    CheckWhile([](TFormProgress*) {});
    const std::map<std::string, QJsonObject> expected =
        CheckerRows(site_.Path(), siteMode ? "--site-root '" + site_.Path() + "'" : "");
    ASSERT_EQ(expected.size(), paths_.size());
    int32_t broken = 0;
    for (int32_t row = 0; row < window_->FileList().Count(); ++row) {
      const TFileListRow& item = Row(row);
      SCOPED_TRACE(item.Record->FileName);
      const QJsonObject& want = expected.at(item.Record->FileName);
      EXPECT_EQ(item.Icon, want[QStringLiteral("icon")].toInt());
      EXPECT_EQ(item.Info, want[QStringLiteral("info")].toString().toStdString());
      if (item.Info == FilesText::BrokenLinks) ++broken;
    }
    // index.html, 趣味/index.html and css/style.css in site mode
    EXPECT_EQ(broken, siteMode ? 3 : 6);
  }
}

TEST_F(CheckCommandsTest, ResultsEqualTarvelChecks) {
  Write("index.html",
        Page("トップ", "<p><a href=\"sub/a.html#s\">a</a> <a href=\"gone.html\">g</a>"));
  Write("sub/a.html", Page("a", "<p id=\"s\"><a href=\"../index.html#none\">i</a></p>"));
  Write("sub/b.html", Page("b", "<ul><li>one</ul><p><font>x</font>"));
  Write("sub/c.html",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<title>c</title><p>plain</p>\n");
  Write("x.html",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>x</title></head>"
        "<body><p>x<br></p></body></html>\n");
  Write("h5/index.html",
        "<!DOCTYPE html>\n<title>五</title><link rel=stylesheet href=gone.css>"
        "<section id=s><p>a<br/>b<img src=../logo.png alt=l></section><a href=../x.html>x</a>\n");
  Write("h5/plain.html", "<!doctype html><title>六</title><p>ok\n");
  Write("notes.html", "ただのテキスト\n");
  Write("readme.txt", "text\n");
  Write("logo.png", "png");
  AddWritten();
  CheckWhile([](TFormProgress*) {});

  const std::map<std::string, QJsonObject> expected = CheckerRows(site_.Path());
  ASSERT_EQ(expected.size(), paths_.size());
  for (int32_t row = 0; row < window_->FileList().Count(); ++row) {
    const TFileListRow& item = Row(row);
    SCOPED_TRACE(item.Record->FileName);
    const QJsonObject& want = expected.at(item.Record->FileName);
    EXPECT_EQ(item.Icon, want[QStringLiteral("icon")].toInt());
    EXPECT_EQ(item.Title, want[QStringLiteral("title")].toString().toStdString());
    EXPECT_EQ(item.Info, want[QStringLiteral("info")].toString().toStdString());
    // Each page of the mixed site by its own document type.
    const std::string doctype = want[QStringLiteral("doctype")].toString().toStdString();
    if (item.Record->FileName.find("/h5/") != std::string::npos) {
      EXPECT_EQ(doctype, "HTML5");
    } else if (item.Record->FileName.ends_with("/x.html")) {
      EXPECT_EQ(doctype, "XHTML 1.0 Strict");
    }
  }
  const auto& h5 = dynamic_cast<const THTMLFile&>(*Row(RowOf("h5/index.html")).Record);
  EXPECT_EQ(h5.Title(), "五");
  EXPECT_EQ(h5.Level, 2);  // gone.css only
  EXPECT_EQ(dynamic_cast<const THTMLFile&>(*Row(RowOf("h5/plain.html")).Record).Level, 9);
  EXPECT_EQ(Status(),
            "チェック終了 - HTML 8 ページ: エラー 6 ページ, 警告 0 ページ, "
            "リンク切れ 3 ページ, 抑制 0");
}

// The pass stops after the page in progress; the pages after it keep what
// they showed, and no link pass runs.
TEST_F(CheckCommandsTest, EscDuringTheThirdOfTenPagesStopsAfterIt) {
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "p" + std::to_string(100 + i) + ".html";
    Write(name, i == 3 ? SlowPage() : Page(name, "<p><a href=\"gone.html\">g</a>"));
  }
  AddWritten();
  window_->Check().Jobs = 1;
  const qint64 checking = RowIcon(riChecking, siNone).cacheKey();
  bool pressed = false;
  CheckWhile([&](TFormProgress* form) {
    const QModelIndex third = window_->ListModel().index(2, TFileListModel::colName);
    if (form == nullptr || pressed || form->Label2->text() != "2/10" ||
        third.data(Qt::DecorationRole).value<QIcon>().cacheKey() != checking)
      return;
    EXPECT_EQ(form->windowTitle(), "Tarvel");
    EXPECT_EQ(form->Label1->text().toStdString(), FilesText::SyntaxChecking);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &esc);
    EXPECT_EQ(form->Label2->text().toStdString(), FilesText::Cancelling);
    EXPECT_FALSE(form->CancelButton->isEnabled());
    EXPECT_TRUE(form->isVisible());  // until the page is done
    pressed = true;
  });
  ASSERT_TRUE(pressed);
  for (int32_t row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Row(row).Html()->Checked(), row < 3);
    EXPECT_EQ(Row(row).Icon, row < 3 ? riNoMessage : riHTML);
    EXPECT_EQ(Row(row).Title.empty(), row >= 3);
    EXPECT_EQ(Row(row).Info, "");  // the broken links are not looked at
  }
  EXPECT_EQ(Status(), FilesText::SyntaxInterrupted);
}

// With more threads than pages every page is under way at once: Esc lets
// them finish and still ends the run as interrupted, without the link pass.
// The counter counts the pages finished, never those only started.
TEST_F(CheckCommandsTest, EscWhileEveryPageIsInProgressSkipsTheLinkPass) {
  for (int i = 0; i < 10; ++i)
    Write("p" + std::to_string(i) + ".html", SlowPage() + "<p><a href=\"gone.html\">g</a>");
  AddWritten();
  window_->Check().Jobs = 16;
  const qint64 checking = RowIcon(riChecking, siNone).cacheKey();
  const qint64 waiting = RowIcon(riHTML, siNone).cacheKey();
  bool pressed = false;
  CheckWhile([&](TFormProgress* form) {
    if (form == nullptr || !form->CancelButton->isEnabled()) return;
    int32_t started = 0, finished = 0;
    for (int32_t row = 0; row < 10; ++row) {
      const QModelIndex index = window_->ListModel().index(row, TFileListModel::colName);
      const qint64 icon = index.data(Qt::DecorationRole).value<QIcon>().cacheKey();
      started += icon != waiting;
      finished += icon != waiting && icon != checking;
    }
    const int32_t counted = form->Label2->text().section('/', 0, 0).toInt();
    EXPECT_LE(counted, finished);
    // Esc once every page is under way, however slowly the threads took
    // them up (a loaded machine may start the last ones late).
    if (pressed || started < 10 || finished == 10) return;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &esc);
    pressed = true;
  });
  ASSERT_TRUE(pressed);
  for (int32_t row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Row(row).Icon, riNoMessage);
    EXPECT_EQ(Row(row).Info, "");  // no link pass
  }
  EXPECT_EQ(Status(), FilesText::SyntaxInterrupted);
}

TEST_F(CheckCommandsTest, ClearChkShowsKindsAndTheNextRunChecksAgain) {
  Write("a.html", Page("a", "<p><a href=\"gone.html\">g</a>"));
  Write("b.txt", "b");
  Write("c.png", "c");
  Write("d.bin", "d");
  AddWritten();
  CheckWhile([](TFormProgress*) {});
  ASSERT_EQ(Row(0).Info, FilesText::BrokenLinks);
  ASSERT_TRUE(window_->RunAction(TActionId::ClearChk));
  const int32_t kinds[] = {riHTML, riText, riImage, riUnknown};
  for (int32_t row = 0; row < 4; ++row) {
    EXPECT_EQ(Row(row).Icon, kinds[row]) << row;
    EXPECT_EQ(Row(row).Title, "") << row;
    EXPECT_EQ(Row(row).Info, "") << row;
  }
  EXPECT_FALSE(Row(0).Html()->Checked());
  CheckWhile([](TFormProgress*) {});  // ChkSkip is on
  EXPECT_EQ(Row(0).Icon, riLevel2);
  EXPECT_EQ(Row(0).Title, "a");
}

TEST_F(CheckCommandsTest, AVanishedPageFailsAndTheRunGoesOn) {
  for (const char* name : {"a.html", "b.html", "c.html"}) Write(name, Page(name, "<p>x</p>"));
  AddWritten();
  std::filesystem::remove(paths_[1]);
  CheckWhile([](TFormProgress*) {});
  EXPECT_EQ(Row(0).Icon, riNoMessage);
  EXPECT_EQ(Row(1).Icon, riLevel0);
  EXPECT_EQ(Row(2).Icon, riNoMessage);
  // The page that failed counts as one with errors.
  EXPECT_EQ(Status(),
            "チェック終了 - HTML 3 ページ: エラー 1 ページ, 警告 0 ページ, "
            "リンク切れ 0 ページ, 抑制 0");
}

// Read at the first run, a list without pages too, which shows no window;
// later runs keep the tree as it is.
TEST_F(CheckCommandsTest, DefinitionsAreMergedAtTheFirstRunOnly) {
  Write("a.txt", "a");
  AddWritten();
  const std::string name = "Checker\\dfn\\HTML3.2\\V";
  EXPECT_FALSE(window_->DataTree().Exists(name));
  bool windowShown = false;
  CheckWhile([&](TFormProgress* form) { windowShown = windowShown || form != nullptr; });
  EXPECT_FALSE(windowShown);
  EXPECT_EQ(Status(), FilesText::CheckFinished);
  ASSERT_TRUE(window_->Check().DefinitionsLoaded());
  ASSERT_TRUE(window_->DataTree().Exists(name));
  window_->DataTree().WriteValue(name, "changed");
  CheckWhile([](TFormProgress*) {});
  EXPECT_EQ(window_->DataTree().ReadValue(name), "changed");
}

// F9 on the source tab without a source has nothing to check, and says
// it is done.
TEST_F(CheckCommandsTest, F9OnTheSourceTabWithoutASourceEndsAsFinished) {
  Write("a.html", Page("a", "<p>x</p>"));
  AddWritten();
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainEdit);
  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  EXPECT_EQ(Status(), FilesText::CheckFinished);
  EXPECT_EQ(Row(0).Icon, riHTML);
}

}  // namespace
}  // namespace tarvel
