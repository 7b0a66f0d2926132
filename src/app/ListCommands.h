// The file list's commands: adding a folder (with the folder history and its
// menu), adding files, removing entries, and adding the paths given on the
// command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/FileList.h"

class QAction;

namespace tarvel {

class TFormTarvMain;

// The dialogs the commands open. The window's constructor installs the real
// ones; tests put their own in, so the commands run without a modal window.
struct TListDialogs {
  // The folder chosen, `start` preselected; empty when the user cancels.
  std::function<std::string(const std::string& title, const std::string& start)> ChooseFolder;
  // The files chosen (each one existing); none when the user cancels.
  std::function<std::vector<std::string>(const std::string& title, const std::string& filter)>
      ChooseFiles;
  // Whether to remove a file with unsaved changes.
  TRemoveQuestion AskRemove;
  // The standard error box.
  std::function<void(const std::string& message)> ShowError;
};

class TListCommands {
 public:
  // Connects the list actions of the window.
  explicit TListCommands(TFormTarvMain& window);

  // ActionAddFolder: a folder chooser, then AddFolderPath.
  void AddFolder();
  // Lists the folder with its sub-folders, adds its files and puts it at the
  // top of the folder history.
  void AddFolderPath(const std::string& folder);
  // An entry of the history menu: its folder again, or, when the folder is
  // gone, the entry disabled.
  void FolderHistoryClick(QAction* item);
  // ActionAddFiles: a file chooser of several files.
  void AddFiles();
  // Files and folders named at start, as AddFileList takes them.
  void AddPaths(const std::vector<std::string>& paths);
  // ActionRemoveFiles: the selected entries, asking about unsaved ones.
  void RemoveFiles();
  // Puts `folder` at the top of the folder history (at most 9, a folder
  // listed already moves up, letter case not counting) and rebuilds its menu.
  void AddFolderHistory(const std::string& folder);
  // PopupMenuDirHist from the window's DirHistory.
  void RebuildHistoryMenu();

  TListDialogs Dialogs;

 private:
  // Appends the entries of `folder` and its sub-folders to `list`; shows the
  // error box and returns false when the folder itself cannot be read.
  bool ListFolder(const std::string& folder, std::vector<std::string>& list);
  // The core's AddFileList, its many progress texts thinned out.
  void AddFileList(const std::vector<std::string>& paths);
  // Runs `change` of the rows; the rows selected before and the current
  // one stay so where their files are still listed.
  void KeepingSelection(const std::function<void()>& change);
  // Runs a command from the event loop: a failure goes to the error box
  // instead of through Qt, which cannot carry it.
  void Guarded(const std::function<void()>& command);

  TFormTarvMain& window_;
};

}  // namespace tarvel
