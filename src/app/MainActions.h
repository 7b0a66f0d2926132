// The main window's actions: every menu entry and tool button is bound to
// one, which carries its caption, hint, shortcut, icon, check mark and the
// rule that enables it. The rules are plain functions of a snapshot of the
// window's state, so the tool bar and the menus show the truth whenever the
// window takes a new snapshot.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <span>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace tarvel {

enum class TActionId : uint8_t {
  AddFolder,
  AddFiles,
  RemoveFiles,
  CheckExecute,
  ChkLinks,
  ChkSkip,
  BeginEdit,
  EndEdit,
  EndEditAll,
  ClearChk,
  Save,
  SaveAll,
  EditCut,
  EditCopy,
  EditPaste,
  EditUndo,
  EditRedo,
  EditSelectAll,
  Config,
  RecordChk,
  NotSave,
  ClearRecData,
  Exit,
  Version,
  Prop,
  Find,
  FindNext,
  FindPrevious,
  Replace,
  GoToLine,
  NextMessage,
  PreviousMessage,
  MessageList,
  FilterAll,
  FilterProblems,
  FilterErrors,
  FilterBrokenLinks,
  FilterOrphans,
  HideNotices,
  Problems,
};
inline constexpr size_t kActionCount = static_cast<size_t>(TActionId::Problems) + 1;

// What the enabled rules look at.
struct TActionState {
  bool listTabActive = true;
  bool sourceTabActive = false;
  bool listNotEmpty = false;
  bool entrySelected = false;  // at least one entry of the file list
  bool pageHasEditor = false;  // the source tab's active page holds an editor
  bool sourceIsHtml = false;   // and that source is an HTML file
  bool sourcesOpen = false;    // at least one source is open
  bool editorHasSelection = false;
  bool editorHasFocus = false;  // or had it when a menu opened
  bool clipboardHasText = false;
  bool editorCanUndo = false;
  bool editorCanRedo = false;
};

// When an action is enabled.
enum class TEnableRule : uint8_t {
  Always,
  ListTab,           // the file-list tab is active
  ListTabSelection,  // and at least one entry is selected
  ListNotEmpty,
  SourceEditor,  // the source tab is active and its page holds an editor
  SourcesOpen,
  SaveTarget,  // ListTabSelection or SourceEditor
  // SourceEditor, and that editor has a selection, had the focus last
  // outside the menus and the clipboard holds text, can undo, can redo.
  EditorSelection,
  EditorPaste,
  EditorUndo,
  EditorRedo,
  SourceEditorHtml,  // SourceEditor, and the source is an HTML file
};

struct TActionEntry {
  TActionId id;
  const char* name;      // the object name
  const char* category;  // empty for none
  const char* caption;
  const char* hint;
  const char* shortcut;  // empty for none
  bool checkable;        // toggles its check mark, which starts on
  TEnableRule rule;
  const char* icon;  // the resource name of its icon; empty for none
};

// The actions in the order of their table.
std::span<const TActionEntry> ActionEntries();
const TActionEntry& EntryOf(TActionId id);
bool IsEnabled(TEnableRule rule, const TActionState& state);

class TMainActions : public QObject {
  Q_OBJECT

 public:
  explicit TMainActions(QWidget* window);

  QAction* Get(TActionId id) const { return actions_[static_cast<size_t>(id)]; }
  // Enables each action by its rule.
  void Update(const TActionState& state);
  // Runs the action as a user would: after updating it, and not at all
  // while it is disabled. True when it ran.
  bool Run(TActionId id, const TActionState& state);

  // The menus and the tool bar, built from the actions. `history` becomes
  // the add-folder button's drop-down.
  void FillMainMenu(QWidget* window) const;
  void FillToolBar(QToolBar* toolBar, QMenu* history) const;
  QMenu* CreateListMenu(QWidget* parent) const;
  QMenu* CreateEditorMenu(QWidget* parent) const;

 private:
  std::array<QAction*, kActionCount> actions_{};
};

}  // namespace tarvel
