// The source tabs of the main window (PageControlEditor): opening the
// sources of the selected entries, closing one or all, saving, discarding
// kept changes, the edit commands on the active editor, and the check of
// the active page with its message list.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/MainActions.h"

namespace tarvel {

class TFormTarvMain;
class THTextFile;
class TSourceEditor;
class TSourcePage;
struct TFileListRow;
struct TRecoveredText;

class TEditorTabs : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxPages = 64;

  // Connects the editing actions of the window.
  explicit TEditorTabs(TFormTarvMain& window);

  // ActionBeginEdit: the sources of the selected entries, each checked
  // after it opens when AutoChkOpen is on.
  void BeginEdit();
  // ActionEndEdit, ActionEndEditAll.
  void EndEdit();
  void EndEditAll();
  // ActionSave: the active source on the source tab, the selected entries
  // on the file-list tab. ActionSaveAll: every text entry.
  void Save();
  void SaveAll();
  // ActionNotSave: the kept changes of the selected, closed entries.
  void NotSave();
  // ActionCheckExecute on the source tab: the active page, its messages
  // shown below it.
  void CheckActiveSource();

  // The window's EditorProp1 to every open editor, as the settings dialog
  // leaves it.
  void AssignEditorProp();

  // Opens the source of `row` (or activates its page) on the source tab,
  // without a check; null after telling the user why it could not be opened.
  TSourcePage* OpenSource(int32_t row);
  // Puts a text kept for recovery into the editor of its page, listed and
  // opened first when needed, as unsaved changes; false when it could not.
  bool RestoreText(const TRecoveredText& text);

  TSourcePage* ActivePage() const;
  // Every page of the source tabs, in tab order.
  std::vector<TSourcePage*> Pages() const;
  TSourceEditor* ActiveEditor() const;
  // The active editor while the source tab is on screen; null otherwise.
  TSourceEditor* ShownEditor() const;
  // The page showing `record`; null when it is not open.
  TSourcePage* PageOf(const THTextFile& record) const;
  // What the enabled rules read of the source tabs.
  void FillState(TActionState& state) const;

  // The standard error box; tests put their own in.
  std::function<void(const std::string& message)> ShowError;
  // The confirmation box (はい true); tests put their own in.
  std::function<bool(const std::string& question)> Confirm;
  // The error box of a message that names a line of the page, with a
  // button to go there: true when it was pressed.
  std::function<bool(const std::string& message, int32_t line)> OfferLine;

 private:
  void ConnectEditActions();
  // False after telling the user why the source could not be opened.
  bool OpenPage(int32_t row, THTextFile& record);
  void ConnectPage(TSourcePage* page);
  // Every tab's caption (the name, the folder where names are shared, "*"
  // while modified) and its tooltip (the folder).
  void RefreshCaptions();
  // A tab's close button: closes that page as ソースを閉じる does.
  void CloseTab(int index);
  // What an edit of an HTML page does to its row: back to the icon of its
  // kind, no title, no information.
  void ResetRow(const TSourcePage& page);
  void SaveSourceFile(THTextFile* record);
  // Whether the user lets a save write characters as others (half-width
  // katakana in ISO-2022-JP); true when it writes none.
  bool MayChangeCharacters(THTextFile& record);
  // A failed save: its message, and the line it names shown on request.
  void TellSaveFailure(THTextFile& record, const std::exception& failure);
  bool AutoCheckOpen();
  // The row of `record`, which every open source has; -1 without one.
  int32_t RowOf(const THTextFile& record) const;
  TFileListRow& Row(int32_t row) const;
  // A row's icon or state icon, shown at once; nothing for row -1.
  void SetIcon(int32_t row, int32_t icon);
  void SetStateIcon(int32_t row, int32_t stateIcon);

  TFormTarvMain& window_;
  // The widget that had the focus last outside the menus: opening a menu
  // takes the focus, and a command chosen there acts where the user was.
  QPointer<QWidget> focusOutsideMenus_;
};

}  // namespace tarvel
