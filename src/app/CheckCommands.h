// The check run in the desktop program: F9 runs the syntax pass and the link
// pass under the modal progress window while the core's worker threads
// check, F12 clears the results; the checker definitions are read at the
// first run.
#pragma once

#include <cstdint>
#include <functional>

namespace tarvel {

class TCheckRun;
class TFormProgress;
class TFormTarvMain;

class TCheckCommands {
 public:
  // Connects the check actions of the window.
  explicit TCheckCommands(TFormTarvMain& window);

  // ActionCheckExecute: on the file-list tab the passes over the list; on
  // the source tab the editor tabs call ExecuteOnPage.
  void CheckExecute();
  // ActionCheckExecute on the source tab: checks the page of row `row`, open
  // in the active editor tab, on this thread; it keeps its tree and messages.
  void ExecuteOnPage(int32_t row);
  // ActionClearChk.
  void ClearChk();
  // Merges the checker definitions into the window's data tree, once.
  void LoadCheckerDefinitions();
  bool DefinitionsLoaded() const { return definitionsLoaded_; }

  // The worker threads of a pass; one a core.
  int32_t Jobs;

 private:
  // Says that the checker starts and loads the definitions; false, after
  // telling why, when they cannot be read.
  bool StartRun();
  // The passes over the list, under the progress window when it holds pages.
  void CheckList();
  // `execute` on a thread of its own while the progress window's loop runs.
  void RunUnderProgress(const std::function<void()>& execute, TFormProgress& form);
  // The switches ActionChkLinks and ActionChkSkip.
  void ApplySwitches(TCheckRun& run) const;
  void ShowFailure(const char* what);

  TFormTarvMain& window_;
  bool definitionsLoaded_ = false;
};

}  // namespace tarvel
