#include "app/MainSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "app/AppTestSupport.h"
#include "app/FindBar.h"
#include "app/SearchCommands.h"
#include "app/SettingsDialog.h"
#include "defs/EditorProp.h"
#include "defs/IniFile.h"
#include "defs/RegMng.h"
#include "defs/TextResources.h"
#include "files/FileList.h"
#include "files/FilesMessages.h"
#include "files/HFile.h"
#include "files/HHtmlFile.h"
#include "parse/HErrors.h"

#include "StandInEditor.h"

namespace tarvel {
namespace {

// Closes every message box as soon as it is shown and keeps its caption
// and text, so that a window can show its error boxes without a user.
class BoxWatcher {
 public:
  BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { CloseBox(); });
    timer_.start(5);
  }
  std::vector<std::string> Shown;  // "caption: text"

 private:
  void CloseBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    Shown.push_back((box->windowTitle() + ": " + box->text()).toStdString());
    box->done(QMessageBox::Ok);
  }
  QTimer timer_;
};

const std::string kErrorBox = std::string(AppText::ErrorCaption) + ": ";

// The number of "_d" lines the set takes in the INI file.
int HexLines(const TEditorProp& prop) {
  return static_cast<int>((EditorPropBytes(prop).size() + 31) / 32);
}

QPoint DesktopCentre(QSize size) {
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  return {desktop.x() + std::max(0, (desktop.width() - size.width()) / 2),
          desktop.y() + std::max(0, (desktop.height() - size.height()) / 2)};
}

class MainSettingsTest : public AppTest {
 protected:
  std::string IniPath() const { return HomePath("tarvel.ini"); }
  std::string RecordPath() const { return HomePath("tarvel.lst"); }

  std::string Ini(const char* section, const char* ident) const {
    return TIniFile(IniPath()).ReadString(section, ident, "(none)");
  }

  bool Checked(TFormTarvMain& window, TActionId id) const {
    return window.Actions().Get(id)->isChecked();
  }

  // A page of the window's list, checked as a check run would.
  void AddCheckedPage(TFormTarvMain& window, const std::string& path) {
    WriteFileBytes(path, "<title>My page</title><p>x</p>\n");
    window.DataTree().SetText(TextResourceCheckers());
    window.FileList().AddFileList({path});
    ASSERT_EQ(window.FileList().Count(), 1);
    window.FileList().Rows(0).Html()->Check();
  }

  BoxWatcher boxes_;
};

TEST_F(MainSettingsTest, FirstStartWritesTheDesignValuesAndOpensCentred) {
  auto window = NewWindow();
  EXPECT_EQ(Ini("Version", "version"), "0.13");
  const struct {
    const char* ident;
    const char* value;
  } firstRun[] = {{"Maximized", "0"}, {"X", "71"}, {"Y", "61"}, {"W", "600"}, {"H", "493"}};
  for (const auto& [ident, value] : firstRun) EXPECT_EQ(Ini("MainForm", ident), value) << ident;
  EXPECT_EQ(Ini("TEditorProp", "TEditorProp_c"), std::to_string(HexLines(TEditorProp())));
  EXPECT_EQ(window->Settings().EditorProp1, TEditorProp());
  EXPECT_EQ(window->geometry(), QRect(DesktopCentre({600, 493}), QSize(600, 493)));
  EXPECT_TRUE(Checked(*window, TActionId::ChkLinks));
  EXPECT_TRUE(Checked(*window, TActionId::ChkSkip));
  EXPECT_TRUE(Checked(*window, TActionId::RecordChk));

  EXPECT_TRUE(window->close());
  const QPoint centre = DesktopCentre({600, 493});
  EXPECT_EQ(Ini("MainForm", "X"), std::to_string(centre.x()));
  EXPECT_EQ(Ini("MainForm", "Y"), std::to_string(centre.y()));
  EXPECT_EQ(Ini("MainForm", "W"), "600");
  EXPECT_EQ(Ini("MainForm", "H"), "493");
  EXPECT_EQ(Ini("CheckOptions", "CheckLinks"), "1");
  EXPECT_EQ(Ini("Exts", "HTML"), "htm;html;shtml");
  EXPECT_EQ(Ini("CheckOptions", "Max"), "(none)");      // the settings dialog's to write
  EXPECT_FALSE(std::filesystem::exists(RecordPath()));  // no file was added
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{});
}

TEST_F(MainSettingsTest, RestartFindsBoundsOptionsHistoryAndSettingsTree) {
  const std::vector<std::string> history = {"/sites/a b", "/サイト/日本語", "/x+%y"};
  TEditorProp editorProp;
  editorProp.TabSpaceCount = 4;
  editorProp.WordWrap = false;
  editorProp.FollowStr = std::string(200, 'x');
  {
    auto window = NewWindow();
    window->setGeometry(10, 20, 700, 520);
    window->Actions().Get(TActionId::ChkLinks)->setChecked(false);
    window->Actions().Get(TActionId::RecordChk)->setChecked(false);
    window->DirHistory = history;
    window->DataTree().WriteValue("Settings\\current\\Ext\\HTML", "htm;xhtml");
    window->DataTree().WriteBool("Settings\\current\\H4EndTag\\Sw", true);
    window->DataTree().WriteValue("Settings\\current\\H4EndTag\\Report", "p\r\ndt\r\n");
    window->Settings().EditorProp1 = editorProp;
    EXPECT_TRUE(window->close());
  }
  EXPECT_EQ(Ini("HTML401", "Elements"), "p;dt;");
  EXPECT_EQ(Ini("HTML401", "EndTag"), "1");
  EXPECT_EQ(Ini("CheckOptions", "DirHist"),
            "%2Fsites%2Fa+b%0D%0A%2F%E3%82%B5%E3%82%A4%E3%83%88%2F%E6%97%A5%E6%9C%AC%E8%AA%9E%0D%"
            "0A%2Fx%2B%25y%0D%0A");
  const int longLines = HexLines(editorProp);
  EXPECT_EQ(Ini("TEditorProp", "TEditorProp_c"), std::to_string(longLines));
  {
    auto window = NewWindow();
    EXPECT_EQ(window->size(), QSize(700, 520));
    EXPECT_EQ(window->pos(), DesktopCentre({700, 520}));
    EXPECT_FALSE(Checked(*window, TActionId::ChkLinks));
    EXPECT_TRUE(Checked(*window, TActionId::ChkSkip));
    EXPECT_FALSE(Checked(*window, TActionId::RecordChk));
    EXPECT_EQ(window->DirHistory, history);
    EXPECT_EQ(window->DataTree().ReadValue("Settings\\current\\H4EndTag\\Report"), "p\r\ndt\r\n");
    EXPECT_TRUE(window->DataTree().ReadBool("Settings\\current\\H4EndTag\\Sw"));
    EXPECT_EQ(window->FileList().Exts.HTML, (std::vector<std::string>{"htm", "xhtml"}));
    EXPECT_EQ(window->Settings().EditorProp1, editorProp);
    // A shorter set leaves no line of the longer one behind.
    window->Settings().EditorProp1 = TEditorProp();
    EXPECT_TRUE(window->close());
  }
  const int shortLines = HexLines(TEditorProp());
  ASSERT_LT(shortLines, longLines);
  EXPECT_EQ(Ini("TEditorProp", "TEditorProp_c"), std::to_string(shortLines));
  const std::string leftOver = "TEditorProp_d" + std::to_string(shortLines);
  EXPECT_EQ(Ini("TEditorProp", leftOver.c_str()), "(none)");
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{});
}

// A window closed maximized opens maximized, over the bounds of its last
// close in normal state; the minimum size holds for bounds too small.
TEST_F(MainSettingsTest, MaximizedStateKeepsTheLastNormalBounds) {
  {
    auto window = NewWindow();
    window->resize(640, 480);
    EXPECT_TRUE(window->close());
  }
  {
    auto window = NewWindow();
    window->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(window->close());
  }
  EXPECT_EQ(Ini("MainForm", "Maximized"), "1");
  EXPECT_EQ(Ini("MainForm", "W"), "640");
  auto window = NewWindow();
  EXPECT_TRUE(window->isMaximized());
  window->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(window->size(), QSize(640, 480));

  WriteFileBytes(IniPath(), "[MainForm]\nW=100\nH=-5\n");
  EXPECT_EQ(NewWindow()->size(), QSize(600, 450));
}

// A source open in an editor, changed or not, or a changed one without an
// editor, asks before closing; No keeps everything as it was.
TEST_F(MainSettingsTest, ClosingQuestionGuardsOpenAndUnsavedSources) {
  const std::string page = HomePath("notes.txt");
  WriteFileBytes(page, "old\r\n");
  auto window = NewWindow();
  std::vector<QString> asked;
  bool answer = false;
  window->Settings().AskClose = [&](const QString& question) {
    asked.push_back(question);
    return answer;
  };
  const int32_t row = window->FileList().AddRow(std::make_unique<THTextFile>(page));
  auto& text = dynamic_cast<THTextFile&>(*window->FileList().Rows(row).Record);
  text.Load();
  EXPECT_TRUE(window->Settings().ConfirmClose());  // loaded, not open: no question
  auto& editor = dynamic_cast<StandInTextEditor&>(
      text.OpenEditor([] { return std::make_unique<StandInTextEditor>(); }));
  EXPECT_FALSE(window->close());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toStdString(), AppText::CloseQuestion);
  editor.Type("new\r\n");
  EXPECT_FALSE(window->close());
  EXPECT_EQ(text.State(), THTextFileState::Editing);
  EXPECT_TRUE(text.IsModified());
  EXPECT_EQ(ReadFileBytes(page), "old\r\n");
  text.CloseEditor();  // changed, no longer open
  answer = true;
  EXPECT_TRUE(window->close());
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(ReadFileBytes(page), "old\r\n");  // nothing is saved
}

TEST_F(MainSettingsTest, CheckRecordsAreWrittenAtCloseAndRestoredAtTheNextStart) {
  const std::string page = HomePath("index.html");
  {
    auto window = NewWindow();
    AddCheckedPage(*window, page);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->StatusBar1->text().toStdString(), FilesText::WritingRecords);
  }
  ASSERT_TRUE(std::filesystem::exists(RecordPath()));
  auto window = NewWindow();
  window->FileList().AddFileList({page});
  ASSERT_EQ(window->FileList().Count(), 1);
  EXPECT_EQ(window->FileList().Rows(0).StateIcon, siRestored);
  EXPECT_EQ(window->FileList().Rows(0).Title, "My page");

  EXPECT_TRUE(window->RunAction(TActionId::ClearRecData));
  EXPECT_FALSE(std::filesystem::exists(RecordPath()));  // at once, not at close
  EXPECT_EQ(window->Records().RecordTree().Count(), 0);
}

// Recording off, or a run that never read the record file, leaves the file
// as it is.
TEST_F(MainSettingsTest, RecordFileIsLeftAloneUnlessRecordingAndRead) {
  WriteFileBytes(RecordPath(), "earlier");
  {
    auto window = NewWindow();
    EXPECT_TRUE(window->close());
  }
  auto window = NewWindow();
  AddCheckedPage(*window, HomePath("index.html"));
  EXPECT_TRUE(window->RunAction(TActionId::RecordChk));  // toggles it off
  EXPECT_FALSE(Checked(*window, TActionId::RecordChk));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(ReadFileBytes(RecordPath()), "earlier");
  EXPECT_EQ(Ini("CheckOptions", "Record"), "0");
}

// What the file holds where it cannot be read as numbers: 0, so the
// minimum size; what it lacks: the defaults.
TEST_F(MainSettingsTest, DamagedIniStartsWithDefaults) {
  using namespace std::string_view_literals;
  WriteFileBytes(IniPath(),
                 "\0\xFF\xFE\n[MainForm]\nW=12abc\nH=4x\n[CheckOptions]\nSkip=TRUE\n"
                 "CheckLinks\n[Exts\nHTML=x\n"sv);
  auto window = NewWindow();
  EXPECT_EQ(window->size(), QSize(600, 450));
  EXPECT_FALSE(Checked(*window, TActionId::ChkSkip));  // a stored TRUE is no number
  EXPECT_TRUE(Checked(*window, TActionId::ChkLinks));
  EXPECT_EQ(window->FileList().Exts.HTML, (std::vector<std::string>{"htm", "html", "shtml"}));
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{kErrorBox + FormatMessage(AppText::SettingsDamaged,
                                                                             {IniPath()})});
  EXPECT_TRUE(window->close());
  EXPECT_EQ(Ini("CheckOptions", "Skip"), "0");
  EXPECT_EQ(boxes_.Shown.size(), 1u);
}

// The damaged set is reported, the editors get the built-in values and the
// next close stores those.
TEST_F(MainSettingsTest, DamagedEditorPropIsReportedAndGivesTheDefaults) {
  WriteFileBytes(IniPath(),
                 "[TEditorProp]\nTEditorProp_c=1\nTEditorProp_d0=02000000\n"
                 "[CheckOptions]\nCheckLinks=0\n");
  auto window = NewWindow();
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{kErrorBox + E_TEditorProp_Damaged().what()});
  EXPECT_EQ(window->Settings().EditorProp1, TEditorProp());
  EXPECT_FALSE(Checked(*window, TActionId::ChkLinks));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(Ini("TEditorProp", "TEditorProp_c"), std::to_string(HexLines(TEditorProp())));
}

TEST_F(MainSettingsTest, BadHistoryIsReportedAndTheRestIsRead) {
  WriteFileBytes(IniPath(), "[CheckOptions]\nDirHist=%2Fa%0D%0A%G0\nCheckLinks=0\n");
  auto window = NewWindow();
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{kErrorBox + "URL unescape error"});
  EXPECT_TRUE(window->DirHistory.empty());
  EXPECT_FALSE(Checked(*window, TActionId::ChkLinks));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(Ini("CheckOptions", "DirHist"), "");
}

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

// Entries hold any text: the separator, line breaks, blanks at the ends,
// escapes of their own. What does not fit into one INI value is the oldest
// part, left out whole.
TEST_F(MainSettingsTest, FindAndReplaceHistoriesAreKeptAcrossRuns) {
  const QStringList finds = {QStringLiteral(" a;b "), QStringLiteral("行\r\n<p>"),
                             QStringLiteral("%41+x"), QStringLiteral("\t=[s]")};
  const QString longEntry(700, QChar(u'x'));  // 700 bytes escaped: two and a bit fit
  const QStringList replaces = {longEntry + "1", longEntry + "2", longEntry + "3"};
  {
    auto window = NewWindow();
    TFindBar& bar = window->Search().FindBar();
    bar.FindBox()->addItems(finds);
    bar.ReplaceBox()->addItems(replaces);
    EXPECT_TRUE(window->close());
  }
  EXPECT_EQ(Ini("FindBar", "Find"), "+a%3Bb+;%E8%A1%8C%0D%0A%3Cp%3E;%2541%2Bx;%09%3D%5Bs%5D;");
  {
    auto window = NewWindow();
    TFindBar& bar = window->Search().FindBar();
    EXPECT_EQ(Items(*bar.FindBox()), finds);
    EXPECT_EQ(Items(*bar.ReplaceBox()), replaces.mid(0, 2));
    EXPECT_EQ(bar.FindBox()->currentText(), QString());
    EXPECT_TRUE(window->close());
  }
  // A damaged entry is left out; so are empty ones and repeats, and all
  // beyond the box's length.
  std::string stored = "%G0;a;;a;b%;";
  for (int i = 0; i < TFindBar::kHistoryLength; ++i) stored += std::to_string(i) + ";";
  WriteFileBytes(IniPath(), "[FindBar]\nFind=" + stored + "\n");
  auto window = NewWindow();
  const QStringList read = Items(*window->Search().FindBar().FindBox());
  ASSERT_EQ(read.size(), TFindBar::kHistoryLength);
  EXPECT_EQ(read.mid(0, 2), (QStringList{"a", "0"}));
  EXPECT_EQ(boxes_.Shown, std::vector<std::string>{});
}

// Permission bits refuse the writes also to an administrator. At shutdown
// one box tells of the records and one names every item not stored; the
// window still closes.
TEST_F(MainSettingsTest, UnwritableSettingsFolderIsReportedAtShutdown) {
  {
    auto window = NewWindow();
    EXPECT_TRUE(window->close());
  }
  const std::string before = ReadFileBytes(IniPath());
  auto window = NewWindow();
  AddCheckedPage(*window, HomePath("index.html"));
  window->resize(800, 700);
  ASSERT_EQ(::chmod(home_.Path().c_str(), 0555), 0);
  EXPECT_TRUE(window->close());
  ASSERT_EQ(::chmod(home_.Path().c_str(), 0755), 0);
  ASSERT_EQ(boxes_.Shown.size(), 2u);
  EXPECT_EQ(boxes_.Shown[0].rfind(kErrorBox + "チェック記録を書き込めません", 0), 0u)
      << boxes_.Shown[0];
  EXPECT_EQ(boxes_.Shown[1].rfind(kErrorBox + "設定を保存できませんでした", 0), 0u)
      << boxes_.Shown[1];
  EXPECT_NE(boxes_.Shown[1].find("保存できなかった項目: TarvVersion, FormMaximized, FormPosX"),
            std::string::npos)
      << boxes_.Shown[1];
  EXPECT_NE(boxes_.Shown[1].find("TEditorProp, DirHistry"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(IniPath()), before);
  EXPECT_FALSE(std::filesystem::exists(RecordPath()));
}

// A settings or record file that cannot be read is told at start, in one
// box, and never waited on; the defaults are used. One that cannot be read
// is kept as it is: it may hold what this run could not see.
TEST_F(MainSettingsTest, UnreadableSettingsAndRecordFilesAreReportedAtStart) {
  using namespace std::string_view_literals;
  enum TKind { kFolder, kFifo, kNoPermission, kRandomBytes };
  const std::string_view randomBytes = "\x8F\0\xC3<Files\x01>\xFF\xFE\x00<\n\x9A"sv;
  for (const char* name : {"tarvel.ini", "tarvel.lst"}) {
    for (const TKind kind : {kFolder, kFifo, kNoPermission, kRandomBytes}) {
      if (kind == kNoPermission && ::geteuid() == 0) continue;  // root reads it all the same
      SCOPED_TRACE(std::string(name) + " " + std::to_string(kind));
      const std::string path = HomePath(name);
      std::filesystem::remove_all(IniPath());
      std::filesystem::remove_all(RecordPath());
      if (kind == kFolder) std::filesystem::create_directory(path);
      if (kind == kFifo) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }
      if (kind == kNoPermission) {
        WriteFileBytes(path, "[CheckOptions]\nCheckLinks=0\n");
        ::chmod(path.c_str(), 0200);
      }
      if (kind == kRandomBytes) WriteFileBytes(path, randomBytes);
      boxes_.Shown.clear();
      auto window = NewWindow();
      ASSERT_EQ(boxes_.Shown.size(), 1u);
      EXPECT_EQ(boxes_.Shown[0].rfind(kErrorBox, 0), 0u);
      EXPECT_NE(boxes_.Shown[0].find(path), std::string::npos) << boxes_.Shown[0];
      EXPECT_TRUE(Checked(*window, TActionId::ChkLinks));
      AddCheckedPage(*window, HomePath("index.html"));
      EXPECT_TRUE(window->close());
      const std::filesystem::file_status status = std::filesystem::symlink_status(path);
      if (kind == kFolder) { EXPECT_TRUE(std::filesystem::is_directory(status)); }
      if (kind == kFifo) { EXPECT_TRUE(std::filesystem::is_fifo(status)); }
      ::chmod(path.c_str(), 0644);
      if (kind == kNoPermission) { EXPECT_EQ(ReadFileBytes(path), "[CheckOptions]\nCheckLinks=0\n"); }
      // Damaged records are written anew; a damaged INI keeps its bytes.
      if (kind == kRandomBytes && path == RecordPath()) {
        EXPECT_EQ(ReadFileBytes(path).rfind("<Files>", 0), 0u);
      }
      if (kind == kRandomBytes && path == IniPath()) {
        EXPECT_EQ(ReadFileBytes(path).rfind(randomBytes, 0), 0u);
      }
    }
  }
}

// OK in the settings dialog with an INI file that cannot be written keeps
// the program running, names the two items it stores at once, and keeps
// them in effect for the run.
TEST_F(MainSettingsTest, SettingsDialogOkWithAnUnwritableIniNamesTheItemsAndGoesOn) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder in its place" : "its folder not writable");
    std::filesystem::remove_all(IniPath());
    if (folder) std::filesystem::create_directory(IniPath());
    auto window = NewWindow();
    if (!folder) { ASSERT_EQ(::chmod(home_.Path().c_str(), 0555), 0); }
    boxes_.Shown.clear();
    {
      TFormTarvSettings dialog(*window);
      dialog.EditMaxRecCount->setText("7");
      dialog.CheckBoxAutoChkOpen->setChecked(false);
      dialog.Button1->click();
    }
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].rfind(kErrorBox + "設定を保存できませんでした", 0), 0u);
    EXPECT_NE(boxes_.Shown[0].find("保存できなかった項目: MaxRecCount, AutoChkOpen"),
              std::string::npos)
        << boxes_.Shown[0];
    TRegManager& ini = window->Settings().RegManager1();
    EXPECT_EQ(ini.Filer("MaxRecCount").ReadString(), "7");
    EXPECT_FALSE(ini.Filer("AutoChkOpen").ReadBool());
    EXPECT_TRUE(window->close());
    ASSERT_EQ(::chmod(home_.Path().c_str(), 0755), 0);
    EXPECT_EQ(boxes_.Shown.size(), 2u);  // and once more at shutdown
  }
}

}  // namespace
}  // namespace tarvel
