// The check run over the file list: a syntax pass over every HTML row, then
// a link pass, each driven through a progress interface that shows a counter
// and lets the user cancel between two steps; and the check of one open
// page, which keeps its tree and messages.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "defs/HChecker.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"
#include "parse/HTMLParser.h"

namespace tarvel {

class THTMLFile;

// What shows a pass: the desktop program's progress window, the
// command-line checker's progress line. A parallel pass calls Step and
// CancelRequested from its worker threads, one call at a time.
class TProgress {
 public:
  virtual ~TProgress() = default;
  // A pass over the indexes first to last begins; `what` says what it does.
  virtual void Begin(std::string_view what, std::string_view title, int32_t first,
                     int32_t last) = 0;
  // `index` is taken next; `done` steps have finished before it.
  virtual void Step(int32_t index, int32_t done) = 0;
  // A step has finished; `done` steps have, counting it.
  virtual void Finished(int32_t /*done*/) {}
  // Lets the user act: after every step, and inside long steps.
  virtual void Pump() {}
  virtual bool CancelRequested() = 0;
  virtual void End() = 0;
};

// A progress that shows nothing and never cancels: for work that needs no
// progress of its own (one page, clearing results, tests and benchmarks).
class TSilentProgress final : public TProgress {
 public:
  void Begin(std::string_view, std::string_view, int32_t, int32_t) override {}
  void Step(int32_t, int32_t) override {}
  bool CancelRequested() override { return false; }
  void End() override {}
};

using TProgressStep = std::function<void(int32_t index)>;

// Calls `step` for each index from `first` to `last`, pumping after each,
// and stops after a step once cancelling is requested: a step is never cut
// short. Returns the last index processed (first - 1 when none was). A
// pass whose progress still asks to cancel when it returns was cancelled,
// also when the step in progress was the last one.
int32_t ShowProgress(TProgress& progress, std::string_view what, std::string_view title,
                     int32_t last, int32_t first, const TProgressStep& step);
// The same on `jobs` threads, indexes handed out in order; once cancelling
// is requested no thread takes another index, and the steps in progress
// finish. Returns first - 1 plus the number of steps done.
int32_t ShowProgressParallel(TProgress& progress, std::string_view what, std::string_view title,
                             int32_t last, int32_t first, const TProgressStep& step, int32_t jobs);

class TCheckRun {
 public:
  TCheckRun(TFileList& list, TProgress& progress) : list_(list), progress_(progress) {}

  // The run over the list (its HTML rows come first): the syntax pass on
  // `jobs` threads, then, unless it was interrupted and when ChkLinks is
  // on, the link pass on as many. The list's data tree must hold the checker
  // definitions. Returns whether it ran to the end.
  bool Execute(int32_t jobs = 1);
  // Checks the page of row `row`, which is open in an editor: its tree and
  // messages stay with it, the link messages join its syntax messages with
  // the positions of their links. Failures leave the shown results as they
  // were.
  void ExecuteOnPage(int32_t row);

  // One step of the syntax pass: checks the row's page unless it is not
  // HTML, Failed or (with ChkSkip) Checked already; frees its tree,
  // messages, text and the lists only the check reads afterwards, and trims
  // what stays. A failure shows icon 4.
  void CheckOneFile(int32_t row, const YieldHook& pump);
  // One step of the link pass: a fresh message list with the link messages;
  // rows with icon 4 are left alone.
  void CheckOneFileLinks(int32_t row);
  // The link step of a style sheet's row: its url(...) and @import
  // addresses checked as a page's links are, the row's icon by the level of
  // the messages and "リンク切れあり" when one is broken. Other rows, and a
  // sheet that cannot be read, are left alone. Nothing of it is recorded.
  void CheckOneSheetLinks(int32_t row);
  // Every row back to the icon of its kind with empty title and
  // information; HTML pages lose Checked and the restored state icon.
  void ClearChk();

  bool ChkLinks = true;  // run the link pass
  bool ChkSkip = true;   // skip pages that are Checked already
  // Whether the link pass gives its messages the positions of the links (the
  // desktop list leaves them at 0).
  bool LinkPositions = false;
  // Whether a run that ends its link pass tells, in the information column,
  // the files that no page links to.
  bool ShowOrphans = false;
  // Set by Execute when the user cancelled a pass.
  bool Interrupted = false;
  // Called after a page's syntax check, before its tree, messages and text
  // are freed; from a worker thread in a parallel pass.
  std::function<void(int32_t row, THTMLFile& page)> OnPageChecked;
  // Called after each step of the link pass of Execute, also for rows it
  // left alone: the row's results are final then. From a worker thread in a
  // parallel pass, so calls for different rows may run at the same time and
  // come in any order.
  std::function<void(int32_t row)> OnLinkStepDone;
  // Called after the link step of a style sheet's row, with its messages
  // and the text they are placed in; from a worker thread in a parallel
  // pass.
  std::function<void(int32_t row, const THErrors& messages, const std::string& text)>
      OnSheetChecked;
  // Called when a step of either pass fails, with what went wrong.
  std::function<void(int32_t row, THTMLFile& page, const std::exception& failure)> OnPageFailed;

 private:
  // Status texts and row changes reach the views one at a time, also from
  // the workers of a parallel pass.
  void Show(const std::string& text);
  void Changed(int32_t row);
  void ShowItemLevel(int32_t row);
  int32_t CountHtmlRows() const;
  // The last row that is a style sheet; -1 when none is.
  int32_t LastSheetRow() const;
  void ForgetLinks();
  void MarkOrphans();

  TFileList& list_;
  TProgress& progress_;
  std::mutex viewMutex_;
  // The rules read during Execute; null outside it.
  std::unique_ptr<THRuleBook> book_;
  // Those of the last run. Freeing thousands of rules takes about a
  // millisecond, which a one-off check would spend just before it ends: they
  // go with the next run or with this object.
  std::unique_ptr<THRuleBook> lastBook_;
  // The page folders found during a link pass of Execute; null outside it.
  std::unique_ptr<TFolderMemo> folders_;
};

}  // namespace tarvel
