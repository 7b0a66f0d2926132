// The keyboard focus follows what the window shows: the file list at start
// and whenever its tab comes to the front, the editor of the source page
// on screen otherwise. Keys are pressed as the window system delivers
// them, to whatever has the focus, shortcuts included.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "app/ListCommands.h"

namespace tarvel {
namespace {

class KeyboardFocusTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetAutoCheck(false);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(), static_cast<Qt::Key>(key), modifiers);
  }
  static void Type(const char* text) { QTest::keyClicks(Focus(), QString::fromUtf8(text)); }

  int CurrentRow() const { return window_->ListView1->currentIndex().row(); }
  std::vector<int32_t> Selected() const { return window_->SelectedRows(); }
  std::string TextOf(const std::string& path) { return Record(path).GetText(); }
  void ShowList() { window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList); }
  // Makes `path` the current and only selected row, as a click does.
  void Choose(const std::string& path) {
    window_->ListView1->setCurrentIndex(window_->ListView1->model()->index(RowOf(path), 0));
  }
};

TEST_F(KeyboardFocusTest, TheListHasTheFocusAtStartWithItsFirstRowCurrentAndSelected) {
  EXPECT_EQ(Focus(), window_->ListView1);
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
    WriteFileBytes(site_.Path() + "/" + name, "x");
  window_->List().AddPaths({site_.Path()});
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(Selected(), std::vector<int32_t>{0});

  Press(Qt::Key_Down);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  Press(Qt::Key_End);
  EXPECT_EQ(Selected(), std::vector<int32_t>{3});
  Press(Qt::Key_Home);
  EXPECT_EQ(Selected(), std::vector<int32_t>{0});
  Press(Qt::Key_Down, Qt::ControlModifier);  // moves without selecting
  Press(Qt::Key_Space);
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1}));
}

// Typed keys land in the page on screen, never in the one hidden behind
// another tab; Enter on the list opens as a double-click does.
TEST_F(KeyboardFocusTest, TypingReachesOnlyTheEditorOnScreen) {
  const std::string a = Add("a.txt", "");
  const std::string b = Add("b.txt", "");
  Choose(a);
  Press(Qt::Key_Return);
  ASSERT_EQ(Pages(), 1);
  EXPECT_TRUE(SourceTabActive());
  EXPECT_EQ(Focus(), Editor());
  Type("A");

  ShowList();
  EXPECT_EQ(Focus(), window_->ListView1);
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  ASSERT_EQ(Pages(), 2);
  EXPECT_EQ(&Page()->Record(), &Record(b));
  EXPECT_EQ(Focus(), Editor());
  Type("B");

  window_->PageControlEditor->setCurrentIndex(0);
  EXPECT_EQ(Focus(), Editor());
  Type("a");
  EXPECT_EQ(TextOf(a), "Aa");
  EXPECT_EQ(TextOf(b), "B");

  // Ctrl+W: the next page takes the keys, and the list after the last.
  Press(Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(Pages(), 1);
  EXPECT_EQ(Focus(), Editor());
  Type("b");
  EXPECT_EQ(TextOf(b), "Bb");
  Press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(Pages(), 0);
  EXPECT_FALSE(SourceTabActive());
  EXPECT_EQ(Focus(), window_->ListView1);
  EXPECT_FALSE(Selected().empty());
}

TEST_F(KeyboardFocusTest, EditActionsAreOffOnTheListTabAndTheHiddenTextStays) {
  const std::string a = Add("a.txt", "hidden text");
  Open({a});
  Editor()->selectAll();
  Type("typed");
  Editor()->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  ShowList();
  for (const TActionId id : {TActionId::EditCut, TActionId::EditCopy, TActionId::EditPaste,
                             TActionId::EditUndo, TActionId::EditRedo, TActionId::EditSelectAll})
    EXPECT_FALSE(window_->Actions().Get(id)->isEnabled()) << EntryOf(id).name;
  Press(Qt::Key_X, Qt::ControlModifier);
  Press(Qt::Key_Z, Qt::ControlModifier);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(TextOf(a), "typed");
}

// Opening a menu takes the focus from the editor; what is chosen there
// still acts on it.
TEST_F(KeyboardFocusTest, PasteFromAMenuActsOnTheEditorThatHadTheFocus) {
  const std::string a = Add("a.txt", "");
  Open({a});
  ASSERT_EQ(Focus(), Editor());
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  for (QMenu* menu : {window_->menuBar()->actions()[1]->menu(), window_->PopupMenuEditor}) {
    menu->popup(window_->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* paste = window_->Actions().Get(TActionId::EditPaste);
    EXPECT_TRUE(paste->isEnabled()) << menu->objectName().toStdString();
    menu->hide();
    paste->trigger();
  }
  EXPECT_EQ(TextOf(a), "clipclip");
  window_->menuBar()->setFocus(Qt::MenuBarFocusReason);  // Alt pressed alone
  EXPECT_TRUE(window_->Actions().Get(TActionId::EditPaste)->isEnabled());
}

}  // namespace
}  // namespace tarvel
