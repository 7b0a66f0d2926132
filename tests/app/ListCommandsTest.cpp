#include "app/ListCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StandInEditor.h"
#include "app/AppTestSupport.h"
#include "app/FileListModel.h"
#include "files/HFile.h"

namespace tarvel {
namespace {

using Paths = std::vector<std::string>;

// Answers the modal boxes the command opens, one button each in turn, and
// notes what each box said. A box beyond the answers is rejected, so a
// test fails instead of hanging.
class BoxAnswerer {
 public:
  struct Box {
    std::string title, text;
    std::vector<std::string> buttons;
  };

  explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> answers)
      : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }

  std::vector<Box> seen;

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    Box& noted = seen.emplace_back();
    noted.title = box->windowTitle().toStdString();
    noted.text = box->text().toStdString();
    for (QAbstractButton* button : box->buttons())
      noted.buttons.push_back(button->text().toStdString());
    if (seen.size() > answers_.size()) {
      box->reject();
      return;
    }
    box->button(answers_[seen.size() - 1])->click();
  }

  std::vector<QMessageBox::StandardButton> answers_;
  QTimer timer_;
};

class ListCommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = NewWindow();
    TListDialogs& dialogs = window_->List().Dialogs;
    dialogs.ChooseFolder = [this](const std::string& title, const std::string& start) {
      asked_.push_back(title + " | " + start);
      return chosenFolder_;
    };
    dialogs.ChooseFiles = [this](const std::string& title, const std::string& filter) {
      asked_.push_back(title + " | " + filter);
      return chosenFiles_;
    };
    dialogs.AskRemove = [](const std::string&) {
      ADD_FAILURE() << "nothing to ask";
      return TRemoveAnswer::Cancel;
    };
    dialogs.ShowError = [this](const std::string& message) { errors_.push_back(message); };
  }

  std::string Path(const std::string& name) const { return files_.Path() + "/" + name; }

  // Makes `name` (and its folders) under the test's folder; its full path.
  std::string File(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    WriteFileBytes(Path(name), "text\r\n");
    return Path(name);
  }

  // The file names as the list view's model shows them, in row order.
  Paths ShownNames() const {
    const TFileListModel& model = window_->ListModel();
    Paths names;
    for (int row = 0; row < model.rowCount(); ++row)
      names.push_back(model.index(row, TFileListModel::colName).data().toString().toStdString());
    return names;
  }

  std::string Status() const { return window_->StatusBar1->text().toStdString(); }

  Paths HistoryCaptions() const {
    Paths captions;
    for (QAction* item : window_->PopupMenuDirHist->actions())
      captions.push_back(item->text().toStdString());
    return captions;
  }

  // Leaves the text file `path` changed but not saved, its editor closed.
  void Change(const std::string& path) {
    auto& record = dynamic_cast<THTextFile&>(*window_->FileList().FindFile(path));
    static_cast<StandInTextEditor&>(record.OpenEditor([] {
      return std::make_unique<StandInTextEditor>();
    })).Type("changed");
    record.CloseEditor();
  }

  bool RemoveSelected() {
    window_->ListView1->selectAll();
    return window_->RunAction(TActionId::RemoveFiles);
  }

  TestFolder files_;
  std::unique_ptr<TFormTarvMain> window_;
  std::string chosenFolder_;
  Paths chosenFiles_;
  Paths asked_;
  Paths errors_;
};

TEST_F(ListCommandsTest, AddsAFolderWithItsSubFoldersSortedAndOnlyOnce) {
  for (const char* name : {"site/a.html", "site/B.html", "site/sub/INDEX.HTM", "site/notes.txt",
                           "site/sub/deep/pic.png", "site/README", "site/x.bak"})
    File(name);
  chosenFolder_ = Path("site");
  ASSERT_TRUE(window_->RunAction(TActionId::AddFolder));
  EXPECT_EQ(ShownNames(),
            (Paths{"B.html", "a.html", "INDEX.HTM", "notes.txt", "pic.png", "README"}));
  EXPECT_EQ(Status(), "6個のファイルを追加（合計6個）。");
  EXPECT_EQ(window_->DirHistory, Paths{Path("site")});
  EXPECT_TRUE(window_->Actions().Get(TActionId::CheckExecute)->isEnabled())
      << "actions follow the list";

  // The dialog opens at the folder added last; the same folder adds nothing.
  chosenFolder_ = Path("site/");
  window_->RunAction(TActionId::AddFolder);
  EXPECT_EQ(Status(), "0個のファイルを追加（合計6個）。");
  EXPECT_EQ(window_->ListModel().rowCount(), 6);
  EXPECT_EQ(window_->DirHistory, Paths{Path("site")}) << "one spelling of a folder";

  chosenFolder_.clear();  // cancelled
  window_->RunAction(TActionId::AddFolder);
  EXPECT_EQ(Status(), "0個のファイルを追加（合計6個）。");
  const std::string title = "リストに追加するフォルダを選択してください | ";
  EXPECT_EQ(asked_, (Paths{title, title + Path("site"), title + Path("site")}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ListCommandsTest, AFolderThatCannotBeOpenedIsToldAndStillGoesIntoTheHistory) {
  window_->List().AddFolderPath(Path("missing"));
  EXPECT_EQ(errors_, Paths{"フォルダを開けませんでした。"});
  EXPECT_EQ(window_->DirHistory, Paths{Path("missing")});
  EXPECT_EQ(window_->FileList().Count(), 0);
  EXPECT_EQ(Status(), "");
}

TEST_F(ListCommandsTest, TheHistoryKeepsNineFoldersTheLatestFirstLetterCaseNotCounting) {
  TListCommands& list = window_->List();
  for (int i = 1; i <= 10; ++i) list.AddFolderHistory("/f" + std::to_string(i));
  EXPECT_EQ(HistoryCaptions(), (Paths{"(&1) /f10", "(&2) /f9", "(&3) /f8", "(&4) /f7", "(&5) /f6",
                                      "(&6) /f5", "(&7) /f4", "(&8) /f3", "(&9) /f2"}));
  list.AddFolderHistory("/F5");
  EXPECT_EQ(window_->DirHistory,
            (Paths{"/F5", "/f10", "/f9", "/f8", "/f7", "/f6", "/f4", "/f3", "/f2"}));
  list.AddFolderHistory("/R&D");
  EXPECT_EQ(HistoryCaptions().front(), "(&1) /R&&D") << "shown as it is, not as a shortcut";
  EXPECT_EQ(HistoryCaptions().back(), "(&9) /f3");

  // Rebuilt from DirHistory as the settings leave it: a longer list whole.
  window_->DirHistory = Paths(12, "/long");
  list.RebuildHistoryMenu();
  EXPECT_EQ(HistoryCaptions().size(), 12u);
  EXPECT_EQ(HistoryCaptions().back(), "(&12) /long");
}

TEST_F(ListCommandsTest, AHistoryEntryAddsItsFolderAgainOrIsDisabledWhenTheFolderIsGone) {
  File("one/a.txt");
  File("two/b.txt");
  TListCommands& list = window_->List();
  list.AddFolderPath(Path("one"));
  list.AddFolderPath(Path("two"));
  list.AddFolderHistory(Path("gone"));
  File("one/c.txt");  // new since the folder was added

  window_->PopupMenuDirHist->actions().at(2)->trigger();  // (&3) .../one
  EXPECT_EQ(ShownNames(), (Paths{"a.txt", "c.txt", "b.txt"}));
  EXPECT_EQ(window_->DirHistory, (Paths{Path("one"), Path("gone"), Path("two")}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  QAction* gone = window_->PopupMenuDirHist->actions().at(1);
  gone->trigger();
  EXPECT_FALSE(gone->isEnabled());
  EXPECT_EQ(window_->DirHistory, (Paths{Path("one"), Path("gone"), Path("two")}));
  EXPECT_EQ(window_->FileList().Count(), 3);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ListCommandsTest, AddsTheChosenFiles) {
  chosenFiles_ = {File("b.txt"), File("a.html"), File("b.txt")};
  ASSERT_TRUE(window_->RunAction(TActionId::AddFiles));
  EXPECT_EQ(ShownNames(), (Paths{"a.html", "b.txt"}));
  EXPECT_EQ(Status(), "2個のファイルを追加（合計2個）。");
  chosenFiles_.clear();  // cancelled
  window_->RunAction(TActionId::AddFiles);
  EXPECT_EQ(asked_, Paths(2, "リストに追加するファイルを選択してください | すべてのファイル(*.*)"));
  EXPECT_TRUE(window_->DirHistory.empty());
}

TEST_F(ListCommandsTest, PathsFromTheCommandLineAddFilesAndFoldersInOneGo) {
  File("site/index.html");
  File("site/sub/page.html");
  const std::string single = File("notes.txt");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(files_.Path());
  window_->List().AddPaths({"site/", "./notes.txt", "missing.txt", "site/sub"});
  std::filesystem::current_path(here);
  EXPECT_EQ(ShownNames(), (Paths{"index.html", "page.html", "notes.txt"}));
  EXPECT_EQ(window_->FileList().Rows(2).Record->FileName, single);
  EXPECT_EQ(Status(), "3個のファイルを追加（合計3個）。");
  EXPECT_EQ(window_->DirHistory, (Paths{Path("site/sub"), Path("site")}));
}

// Two unsaved text files and a page, all selected; the question box as the
// program shows it, answered button by button. The last row is asked first.
TEST_F(ListCommandsTest, RemovesTheSelectionAsTheQuestionBoxIsAnswered) {
  using B = QMessageBox::StandardButton;
  const struct {
    std::vector<B> answers;
    Paths kept;
  } cases[] = {
      {{B::Yes, B::No}, {"a.txt"}},
      {{B::No, B::Yes}, {"c.txt"}},
      {{B::Cancel}, {"b.html", "a.txt", "c.txt"}},
      {{B::YesToAll}, {}},
  };
  const Paths paths = {File("a.txt"), File("b.html"), File("c.txt")};
  for (const auto& c : cases) {
    window_ = NewWindow();
    window_->List().AddPaths(paths);
    Change(paths[0]);
    Change(paths[2]);
    BoxAnswerer answerer(c.answers);
    ASSERT_TRUE(RemoveSelected());
    EXPECT_EQ(ShownNames(), c.kept);
    ASSERT_EQ(answerer.seen.size(), c.answers.size());
    const BoxAnswerer::Box& box = answerer.seen.front();
    EXPECT_EQ(box.title, "確認");
    EXPECT_EQ(box.text, "未保存のファイルですが除外しますか？\r\n" + paths[2]);
    EXPECT_EQ(box.buttons.size(), 4u);
    EXPECT_NE(std::find(box.buttons.begin(), box.buttons.end(), "すべて"), box.buttons.end());
  }
}

// Rows are kept by their files: adding sorts new rows in between, removing
// drops rows before them. The current row of a removed file passes to the
// row now at its place.
TEST_F(ListCommandsTest, AddingAndRemovingKeepTheSelectionAndTheCurrentRow) {
  window_->List().AddPaths({File("b.txt"), File("d.txt"), File("f.txt")});
  QTreeView& view = *window_->ListView1;
  QItemSelectionModel& selection = *view.selectionModel();
  const auto rowOf = [&](const std::string& name) {
    const Paths names = ShownNames();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const auto selectedNames = [&] {
    Paths names;
    for (const int32_t row : window_->SelectedRows()) names.push_back(ShownNames()[row]);
    return names;
  };
  const auto currentName = [&] { return ShownNames()[view.currentIndex().row()]; };
  selection.select(view.model()->index(rowOf("d.txt"), 0),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection.select(view.model()->index(rowOf("f.txt"), 0),
                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selection.setCurrentIndex(view.model()->index(rowOf("f.txt"), 0), QItemSelectionModel::NoUpdate);

  chosenFiles_ = {File("a.txt"), File("c.txt"), File("e.txt")};
  ASSERT_TRUE(window_->RunAction(TActionId::AddFiles));
  EXPECT_EQ(selectedNames(), (Paths{"d.txt", "f.txt"}));
  EXPECT_EQ(currentName(), "f.txt");

  selection.select(view.model()->index(rowOf("a.txt"), 0),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_TRUE(window_->RunAction(TActionId::RemoveFiles));
  EXPECT_EQ(ShownNames(), (Paths{"b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}));
  EXPECT_EQ(selectedNames(), Paths{"f.txt"});  // the current row, selected
  EXPECT_EQ(currentName(), "f.txt");

  // The current row's own file goes: the next row takes its place.
  selection.select(view.model()->index(rowOf("c.txt"), 0),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection.setCurrentIndex(view.model()->index(rowOf("c.txt"), 0), QItemSelectionModel::NoUpdate);
  ASSERT_TRUE(window_->RunAction(TActionId::RemoveFiles));
  EXPECT_EQ(selectedNames(), Paths{"d.txt"});
  EXPECT_EQ(currentName(), "d.txt");
}

TEST_F(ListCommandsTest, TheRealErrorBoxAndFolderChooser) {
  window_ = NewWindow();  // the program's own dialogs
  BoxAnswerer answerer({QMessageBox::Ok});
  window_->List().AddFolderPath(Path("missing"));
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].title, "エラー");
  EXPECT_EQ(answerer.seen[0].text, "フォルダを開けませんでした。");

  File("site/a.txt");
  window_->List().AddFolderHistory(Path("site"));
  std::string title, directory;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&title, &directory] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    title = dialog->windowTitle().toStdString();
    directory = dialog->directory().absolutePath().toStdString();
    dialog->reject();
  });
  poll.start(5);
  window_->RunAction(TActionId::AddFolder);
  EXPECT_EQ(title, "リストに追加するフォルダを選択してください");
  EXPECT_EQ(directory, Path("site"));
  EXPECT_EQ(window_->FileList().Count(), 0);
}

TEST_F(ListCommandsTest, TwentyThousandFilesAtOnce) {
  constexpr int kFiles = 20000;
  for (int i = 0; i < kFiles; ++i)
    WriteFileBytes(Path(std::to_string((i * 7919) % kFiles) + (i % 2 ? ".html" : ".txt")), "");
  window_->show();
  window_->List().AddFolderPath(files_.Path());
  window_->ListView1->repaint();
  const TFileList& list = window_->FileList();
  ASSERT_EQ(window_->ListModel().rowCount(), kFiles);
  for (int32_t row = 1; row < list.Count(); ++row)
    ASSERT_LT(ListView1Compare(list.Rows(row - 1), list.Rows(row)), 0) << row;
  EXPECT_EQ(Status(), "20000個のファイルを追加（合計20000個）。");
  RemoveSelected();
  EXPECT_EQ(window_->ListModel().rowCount(), 0);
}

}  // namespace
}  // namespace tarvel
