#include "app/MainActions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"

namespace tarvel {
namespace {

TEST(MainActionsTable, TheTableIsInTheOrderOfItsIdsAndNamesAreUnique) {
  const auto entries = ActionEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(entries[i].id), i) << entries[i].name;
    for (size_t j = i + 1; j < entries.size(); ++j) EXPECT_STRNE(entries[i].name, entries[j].name);
  }
}

// The states of the window the rules are told apart by.
TEST(MainActionsTable, EnabledRulesFollowTheWindowsState) {
  TActionState listTab;  // the file-list tab, an empty list
  TActionState listSelection = listTab;
  listSelection.listNotEmpty = listSelection.entrySelected = true;
  TActionState sourceTab;
  sourceTab.listTabActive = false;
  sourceTab.sourceTabActive = true;
  TActionState sourceEditor = sourceTab;
  sourceEditor.pageHasEditor = sourceEditor.sourcesOpen = true;
  TActionState sourceHtml = sourceEditor;
  sourceHtml.sourceIsHtml = true;
  const struct {
    TActionId id;
    bool listTab, listSelection, sourceTab, sourceEditor, sourceHtml;
  } cases[] = {
      {TActionId::AddFolder, true, true, false, false, false},
      {TActionId::RemoveFiles, false, true, false, false, false},
      {TActionId::BeginEdit, false, true, false, false, false},
      {TActionId::Save, false, true, false, true, true},
      {TActionId::SaveAll, true, true, true, true, true},
      {TActionId::CheckExecute, false, true, false, false, false},
      {TActionId::ClearChk, false, true, false, false, false},
      {TActionId::EndEdit, false, false, false, true, true},
      {TActionId::EndEditAll, false, false, false, true, true},
      {TActionId::EditSelectAll, false, false, false, true, true},
      {TActionId::Prop, false, false, false, false, true},
      {TActionId::EditPaste, false, false, false, false, false},
      {TActionId::Find, false, false, false, true, true},
      {TActionId::GoToLine, false, false, false, true, true},
      {TActionId::NextMessage, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    const TEnableRule rule = EntryOf(c.id).rule;
    SCOPED_TRACE(EntryOf(c.id).name);
    EXPECT_EQ(IsEnabled(rule, listTab), c.listTab);
    EXPECT_EQ(IsEnabled(rule, listSelection), c.listSelection);
    EXPECT_EQ(IsEnabled(rule, sourceTab), c.sourceTab);
    EXPECT_EQ(IsEnabled(rule, sourceEditor), c.sourceEditor);
    EXPECT_EQ(IsEnabled(rule, sourceHtml), c.sourceHtml);
  }
  // An editor that could act, on screen or behind the file-list tab.
  TActionState ready = sourceEditor;
  ready.editorHasFocus = ready.clipboardHasText = ready.editorHasSelection = true;
  ready.editorCanUndo = ready.editorCanRedo = true;
  TActionState hidden = ready;
  hidden.listTabActive = true;
  hidden.sourceTabActive = false;
  for (const TActionId id : {TActionId::EditCut, TActionId::EditCopy, TActionId::EditPaste,
                             TActionId::EditUndo, TActionId::EditRedo}) {
    SCOPED_TRACE(EntryOf(id).name);
    EXPECT_TRUE(IsEnabled(EntryOf(id).rule, ready));
    EXPECT_FALSE(IsEnabled(EntryOf(id).rule, hidden));
  }
  ready.clipboardHasText = false;
  EXPECT_FALSE(IsEnabled(EntryOf(TActionId::EditPaste).rule, ready));
}

class MainWindowActionsTest : public AppTest {};

// The menus of the window, entry by entry ("-" a separator).
TEST_F(MainWindowActionsTest, MenusHoldTheirActionsInOrder) {
  const auto window = NewWindow();
  std::vector<std::string> menus;
  for (QAction* menu : window->menuBar()->actions()) {
    std::string entries = menu->text().toStdString() + ":";
    for (QAction* entry : menu->menu()->actions())
      entries +=
          " " + (entry->isSeparator() ? std::string("-") : entry->objectName().toStdString());
    menus.push_back(entries);
  }
  EXPECT_EQ(
      menus,
      (std::vector<std::string>{
          "ファイル(&F): ActionAddFolder ActionAddFiles ActionRemoveFiles - "
          "ActionBeginEdit ActionEndEdit ActionEndEditAll - ActionSave ActionSaveAll "
          "ActionNotSave - ActionExit",
          "編集(&E): ActionEditUndo ActionEditRedo - ActionEditCut ActionEditCopy "
          "ActionEditPaste ActionEditSelectAll",
          "検索(&S): ActionFind ActionFindNext ActionFindPrevious ActionReplace - "
          "ActionGoToLine - ActionNextMessage ActionPreviousMessage",
          "ツール(&T): ActionCheckExecute - ActionChkLinks ActionChkSkip "
          "ActionRecordChk ActionClearRecData - ActionClearChk - ActionFilterAll "
          "ActionFilterProblems ActionFilterErrors ActionFilterBrokenLinks ActionFilterOrphans "
          "ActionHideNotices - ActionProblems - ActionProp",
          "設定(&O): ActionConfig",
          "ヘルプ(&H): ActionMessageList - ActionVersion",
      }));
  // 18 buttons and 7 separators; then a separator, the filter box and its
  // notices button.
  EXPECT_EQ(window->ToolBar1->actions().size(), 28);
}

// With an empty list on the file-list tab, F9 and F12 do nothing; running
// a disabled action from code does nothing either.
TEST_F(MainWindowActionsTest, ActionsShowTheWindowsStateAndDisabledOnesDoNotRun) {
  const auto window = NewWindow();
  window->UpdateActions();
  EXPECT_FALSE(window->Actions().Get(TActionId::CheckExecute)->isEnabled());
  EXPECT_FALSE(window->Actions().Get(TActionId::ClearChk)->isEnabled());
  EXPECT_TRUE(window->Actions().Get(TActionId::AddFolder)->isEnabled());
  EXPECT_TRUE(window->Actions().Get(TActionId::SaveAll)->isEnabled());
  int ran = 0;
  QObject::connect(window->Actions().Get(TActionId::CheckExecute), &QAction::triggered,
                   [&ran] { ++ran; });
  EXPECT_FALSE(window->RunAction(TActionId::CheckExecute));
  EXPECT_EQ(ran, 0);
  window->PageControlMain->setCurrentWidget(window->TabSheetMainEdit);
  EXPECT_FALSE(window->Actions().Get(TActionId::AddFolder)->isEnabled());
}

}  // namespace
}  // namespace tarvel
