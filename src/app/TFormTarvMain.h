// The main window: the file list and the source tabs, its tool bar, menus
// and status bar, and the core's state it works on (settings and check
// records, the file list). Each concern has a class of its own that the
// window owns: the actions, the list commands, the check run, the settings.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/MainActions.h"
#include "defs/DataNode.h"
#include "files/CheckRecords.h"
#include "files/FileList.h"

class QLabel;
class QSessionManager;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeView;

namespace tarvel {

class TCheckCommands;
class TConfigCommands;
class TDiskChanges;
class TRecoveryKeeper;
class TEditorTabs;
class TFileListModel;
class TListCommands;
class TMainSettings;
class TPageDetails;
class TSearchCommands;
class TSourceStatus;
class TProblemsWindow;
class TSiteView;

class TFormTarvMain : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the settings and check records from the settings folder.
  explicit TFormTarvMain(QWidget* parent = nullptr);
  ~TFormTarvMain() override;

  // A snapshot of what the enabled rules look at.
  TActionState ActionState() const;
  // Enables every action by its rule; called whenever the state changes.
  void UpdateActions();
  // Runs an action as a user would (updated first, nothing when disabled).
  bool RunAction(TActionId id);
  // One line in the status bar; repaints it at once.
  void ShowStatus(const QString& text);
  // Gives the keyboard focus to what the active tab shows: the file list,
  // with a current row that is selected, or the editor of the source page
  // on screen. Keys never reach a view the user cannot see.
  void FocusShownView();
  // The rows selected in the list view, in list order.
  std::vector<int32_t> SelectedRows() const;

  TDataNode& DataTree() { return *dataTree_; }
  TCheckRecords& Records() { return records_; }
  TFileList& FileList() { return fileList_; }
  TMainActions& Actions() { return *actions_; }
  TFileListModel& ListModel() { return *listModel_; }
  // The list's sort, filter and counts, and the findings of the last run.
  TSiteView& Site() { return *siteView_; }
  // ツール → 問題の一覧, made at its first use.
  TProblemsWindow& Problems();
  void ShowProblems();
  // Opens the source of `file` with the span of a message selected.
  void OpenAtMessage(const std::string& file, int position, int length);
  TListCommands& List() { return *list_; }
  TCheckCommands& Check() { return *check_; }
  TMainSettings& Settings() { return *settings_; }
  TEditorTabs& Editors() { return *editors_; }
  TConfigCommands& Config() { return *config_; }
  TPageDetails& PageDetails() { return *pageDetails_; }
  TDiskChanges& DiskChanges() { return *diskChanges_; }
  TRecoveryKeeper& Recovery() { return *recovery_; }
  TSearchCommands& Search() { return *search_; }

  // What a later start of the program handed over: its files and folders
  // added to the list as the command line's are, the window brought to the
  // front.
  void TakeHandOver(const std::vector<std::string>& paths);
  // After start: offers the texts an earlier run kept for recovery.
  void OfferRecovery();
  // A signal to end (SIGTERM, SIGHUP) or the session's end: every unsaved
  // text is kept for recovery first. Where a user can answer, the window
  // closes as by its close box (the closing question may keep it open);
  // otherwise it closes without the question, keeping those texts for the
  // next start.
  void EndBySession();
  // QGuiApplication::commitDataRequest: the texts kept, then the closing
  // question where the session lets the program ask; いいえ cancels the
  // session's end.
  void CommitSession(QSessionManager& manager);

  // The widgets, under the names their roles have.
  QToolBar* ToolBar1 = nullptr;
  QTabWidget* PageControlMain = nullptr;
  QWidget* TabSheetMainList = nullptr;
  QWidget* TabSheetMainEdit = nullptr;
  QTreeView* ListView1 = nullptr;
  QTabWidget* PageControlEditor = nullptr;
  QLabel* StatusBar1 = nullptr;
  // The status bar's part for the source on screen.
  TSourceStatus* SourceStatus = nullptr;
  QMenu* PopupMenuMainList = nullptr;
  QMenu* PopupMenuEditor = nullptr;
  QMenu* PopupMenuDirHist = nullptr;

  // Recently added folders, most recent first, at most 9; the settings read
  // and write it, the list commands add to it.
  std::vector<std::string> DirHistory;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void BuildListView();
  void ConnectFrameActions();
  void ShowAboutBox();
  // Whether someone can answer a question: a window shown on a display.
  bool UserCanAnswer() const;

  std::unique_ptr<TDataNode> dataTree_;
  TCheckRecords records_;
  TFileList fileList_;
  TMainActions* actions_ = nullptr;
  TFileListModel* listModel_ = nullptr;
  TSiteView* siteView_ = nullptr;
  TProblemsWindow* problems_ = nullptr;
  std::unique_ptr<TListCommands> list_;
  std::unique_ptr<TCheckCommands> check_;
  std::unique_ptr<TMainSettings> settings_;
  std::unique_ptr<TEditorTabs> editors_;
  std::unique_ptr<TConfigCommands> config_;
  std::unique_ptr<TPageDetails> pageDetails_;
  std::unique_ptr<TDiskChanges> diskChanges_;
  std::unique_ptr<TRecoveryKeeper> recovery_;
  TSearchCommands* search_ = nullptr;  // owned by the source tab
  // Closing for a signal or the session's end with nobody to answer.
  bool endingUnattended_ = false;
  bool ending_ = false;
};

}  // namespace tarvel
