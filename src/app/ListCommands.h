// The file list's commands: adding a folder (with the folder history and its
// menu), adding files, removing entries, and adding the paths given on the
// command line.
#pragma once

#include <string>
#include <vector>

namespace tarvel {

class TFormTarvMain;

class TListCommands {
 public:
  // Connects the list actions of the window.
  explicit TListCommands(TFormTarvMain& window);

  // ActionAddFolder: a folder chooser, then AddFolderPath.
  void AddFolder();
  // Lists the folder with its sub-folders, adds its files and puts it at the
  // top of the folder history.
  void AddFolderPath(const std::string& folder);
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

 private:
  TFormTarvMain& window_;
};

}  // namespace tarvel
