// The check run in the desktop program: F9 runs the syntax pass and the link
// pass under the modal progress window while the core's worker threads
// check, F12 clears the results; the checker definitions are read at the
// first run.
#pragma once

namespace tarvel {

class TFormTarvMain;

class TCheckCommands {
 public:
  // Connects the check actions of the window.
  explicit TCheckCommands(TFormTarvMain& window);

  // ActionCheckExecute on the file-list tab.
  void CheckExecute();
  // ActionClearChk.
  void ClearChk();
  // Merges the checker definitions into the window's data tree, once.
  void LoadCheckerDefinitions();
  bool DefinitionsLoaded() const { return definitionsLoaded_; }

 private:
  TFormTarvMain& window_;
  bool definitionsLoaded_ = false;
};

}  // namespace tarvel
