#include "files/CheckRun.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"

namespace tarvel {

int32_t ShowProgress(TProgress& progress, std::string_view what, std::string_view title,
                     int32_t last, int32_t first, const TProgressStep& step) {
  progress.Begin(what, title, first, last);
  int32_t processed = first - 1;
  for (int32_t i = first; i <= last; ++i) {
    processed = i;
    progress.Step(i, i - first);
    step(i);
    progress.Finished(i - first + 1);
    progress.Pump();
    if (progress.CancelRequested()) break;
  }
  progress.End();
  return processed;
}

int32_t ShowProgressParallel(TProgress& progress, std::string_view what, std::string_view title,
                             int32_t last, int32_t first, const TProgressStep& step, int32_t jobs) {
  if (jobs <= 1 || last <= first) return ShowProgress(progress, what, title, last, first, step);
  progress.Begin(what, title, first, last);
  std::mutex mutex;  // guards the progress, `next`, `done`, `cancelled` and `failure`
  int32_t next = first;
  int32_t done = 0;
  bool cancelled = false;
  std::exception_ptr failure;
  // The step just finished is counted when the next index is taken, so that
  // a step costs one turn of the lock.
  const auto work = [&] {
    bool stepped = false;
    for (;;) {
      int32_t index;
      {
        const std::lock_guard lock(mutex);
        if (stepped) progress.Finished(++done);
        // Asked before every index, the first of each thread too: with no
        // more pages than threads, every index is a first one.
        if (!cancelled && progress.CancelRequested()) cancelled = true;
        if (cancelled || failure || next > last) return;
        index = next++;
        progress.Step(index, done);
      }
      try {
        step(index);
      } catch (...) {
        const std::lock_guard lock(mutex);
        failure = std::current_exception();
        return;
      }
      stepped = true;
    }
  };
  // The calling thread is one of the workers: it would only wait otherwise.
  // When the system refuses a thread, the ones made so far take all steps.
  std::vector<std::thread> helpers;
  const int32_t count = std::min(jobs, last - first + 1);
  try {
    for (int32_t i = 1; i < count; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  progress.End();
  if (failure) std::rethrow_exception(failure);
  return first - 1 + done;
}

bool TCheckRun::Execute(int32_t jobs) {
  Interrupted = false;
  Show(std::string(FilesText::StartingChecker));
  // The definitions stay as they are while a run goes on.
  lastBook_.reset();
  book_ = std::make_unique<THRuleBook>();
  folders_ = std::make_unique<TFolderMemo>();
  const int32_t last = CountHtmlRows() - 1;
  if (last >= 0) {
    const auto syntaxStep = [this, jobs](int32_t row) {
      CheckOneFile(
          row, jobs > 1 ? YieldHook() : [this] { progress_.Pump(); });
    };
    // A cancel seen once the last pages were under way still stops the run.
    if (ShowProgressParallel(progress_, FilesText::SyntaxChecking, FilesText::ProgressTitle, last,
                             0, syntaxStep, jobs) < last ||
        progress_.CancelRequested()) {
      Show(std::string(FilesText::SyntaxInterrupted));
      Interrupted = true;
    }
  }
  // The style sheets follow the pages in the list, so one pass takes both.
  const int32_t lastLinked = std::max(last, LastSheetRow());
  if (lastLinked >= 0) {
    // A link step writes only its own row and reads the others' anchors,
    // which no step changes.
    const auto linkStep = [this, last](int32_t row) {
      if (row <= last)
        CheckOneFileLinks(row);
      else
        CheckOneSheetLinks(row);
      if (OnLinkStepDone) OnLinkStepDone(row);
    };
    if (!Interrupted && ChkLinks) ForgetLinks();
    if (!Interrupted && ChkLinks &&
        (ShowProgressParallel(progress_, FilesText::LinkChecking, FilesText::ProgressTitle,
                              lastLinked, 0, linkStep, jobs) < lastLinked ||
         progress_.CancelRequested())) {
      Show(std::string(FilesText::LinkInterrupted));
      Interrupted = true;
    }
  }
  lastBook_ = std::move(book_);
  folders_.reset();
  if (!Interrupted && ChkLinks && ShowOrphans) MarkOrphans();
  if (!Interrupted) Show(std::string(FilesText::CheckFinished));
  return !Interrupted;
}

// Neither ChkSkip nor a Failed state is consulted here: the page is checked again each time.
// Outside Execute there is no shared rule book or folder memo, so Check and CheckLinks are called
// without them.
void TCheckRun::ExecuteOnPage(int32_t row) {
  Show(std::string(FilesText::StartingChecker));
  TFileListRow& item = list_.Rows(row);
  THTMLFile* page = item.Html();
  if (page != nullptr) {
    page->ResetLevel();
    Show(FormatMessage(FilesText::SyntaxCheckingFile, {page->FileName}));
    try {
      page->Check();
      item.Title = page->Title();
    } catch (const std::exception&) {
      // the shown results stay as they were
    }
    if (ChkLinks) {
      Show(FormatMessage(FilesText::LinkCheckingFile, {page->FileName}));
      try {
        // An existing list is kept so that link messages are added to the syntax messages; a new
        // one is made only when the page has none.
        if (page->Errors() == nullptr) page->NewErrors();
        item.Info = page->CheckLinks(list_, true) ? "" : std::string(FilesText::BrokenLinks);
      } catch (const std::exception&) {
        // as above
      }
    }
    Show(FormatMessage(FilesText::UpdatingMessages, {page->FileName}));
    ShowItemLevel(row);
  }
  Show(std::string(FilesText::CheckFinished));
}

void TCheckRun::CheckOneFile(int32_t row, const YieldHook& pump) {
  TFileListRow& item = list_.Rows(row);
  THTMLFile* page = item.Html();
  if (page == nullptr || page->State() == THTextFileState::Failed ||
      (ChkSkip && page->Checked() && page->CheckedInCurrentMode()))
    return;
  page->ResetLevel();
  Show(FormatMessage(FilesText::SyntaxCheckingFile, {page->FileName}));
  item.Icon = riChecking;
  Changed(row);
  try {
    page->Check(pump, book_.get());
    ShowItemLevel(row);
    item.Title = page->Title();
    if (OnPageChecked) OnPageChecked(row, *page);
  } catch (const std::exception& failure) {
    item.Icon = riLevel0;
    page->MarkFailed();
    if (OnPageFailed) OnPageFailed(row, *page, failure);
  }
  // A long list must not keep every page in memory: only the results stay.
  page->FreeTree();
  page->FreeParser();
  page->FreeErrors();
  page->FreeCheckLists();
  page->ReleaseText();
  page->ShrinkResults();
  Changed(row);
}

void TCheckRun::CheckOneFileLinks(int32_t row) {
  TFileListRow& item = list_.Rows(row);
  THTMLFile* page = item.Html();
  // Level 0 and a failed check share this icon, so both kinds of row are left out.
  if (page == nullptr || item.Icon == riLevel0) return;
  Show(FormatMessage(FilesText::LinkCheckingFile, {page->FileName}));
  // The syntax pass skips a page that was already Failed without touching its icon, so the failure
  // icon is set here.
  if (page->State() == THTextFileState::Failed) {
    item.Icon = riLevel0;
    Changed(row);
    return;
  }
  item.Icon = riChecking;
  Changed(row);
  try {
    // CheckOneFile has freed the messages of the pages it checked, so the link messages need a
    // list of their own.
    page->NewErrors();
    item.Info = page->CheckLinks(list_, LinkPositions, folders_.get())
                    ? ""
                    : std::string(FilesText::BrokenLinks);
    ShowItemLevel(row);
  } catch (const std::exception& failure) {
    item.Icon = riLevel0;
    page->MarkFailed();
    if (OnPageFailed) OnPageFailed(row, *page, failure);
  }
  Changed(row);
}

void TCheckRun::CheckOneSheetLinks(int32_t row) {
  TFileListRow& item = list_.Rows(row);
  THTextFile* sheet = item.StyleSheet();
  if (sheet == nullptr) return;
  Show(FormatMessage(FilesText::LinkCheckingFile, {sheet->FileName}));
  const bool wasLoaded = sheet->State() != THTextFileState::NotLoaded;
  try {
    const std::string text = sheet->GetText();
    // A page record of the sheet's path checks its addresses, as it would
    // its own links.
    THTMLFile links(sheet->FileName, list_.DataTree);
    links.Suppression = &list_.Suppression;
    links.CollectSheetLinks(text);
    links.SetChecked(true);
    links.NewErrors();
    const bool whole = links.CheckLinks(list_, LinkPositions, folders_.get());
    item.Icon = LevelIcon(links.UpdateLevel());
    item.Info = whole ? "" : std::string(FilesText::BrokenLinks);
    if (OnSheetChecked) OnSheetChecked(row, *links.Errors(), text);
  } catch (const std::exception&) {
    // a sheet that cannot be read keeps the icon of its kind
  }
  if (!wasLoaded) sheet->ReleaseText();
  Changed(row);
}

// A notice of the last run goes with the links it was found by.
void TCheckRun::ForgetLinks() {
  for (int32_t row = 0; row < list_.Count(); ++row) {
    TFileListRow& item = list_.Rows(row);
    item.Record->ClearLinked();
    if (item.Info == FilesText::NotLinked) {
      item.Info.clear();
      Changed(row);
    }
  }
}

void TCheckRun::MarkOrphans() {
  for (const int32_t row : list_.OrphanRows()) {
    TFileListRow& item = list_.Rows(row);
    if (!item.Info.empty()) continue;  // a broken link says more
    item.Info = std::string(FilesText::NotLinked);
    Changed(row);
  }
}

void TCheckRun::ClearChk() {
  for (int32_t row = 0; row < list_.Count(); ++row) {
    TFileListRow& item = list_.Rows(row);
    item.Icon = KindIcon(item.Record->Kind());
    if (THTMLFile* page = item.Html()) {
      // Only the restored mark goes; icons such as siEditing describe the file and stay.
      if (item.StateIcon == siRestored) item.StateIcon = siNone;
      page->ResetLevel();
      // Otherwise ChkSkip would make the next run pass over the page.
      page->SetChecked(false);
    }
    item.Title.clear();
    item.Info.clear();
    Changed(row);
  }
}

void TCheckRun::Show(const std::string& text) {
  // The mutex is not recursive and stays held while the list's handlers run, so a handler must not
  // start a check on this object.
  const std::lock_guard lock(viewMutex_);
  list_.ShowStatus(text);
}

void TCheckRun::Changed(int32_t row) {
  const std::lock_guard lock(viewMutex_);
  list_.RowChanged(row);
}

void TCheckRun::ShowItemLevel(int32_t row) {
  const std::lock_guard lock(viewMutex_);
  // The list reports the row change itself, under this lock; calling Changed here would lock the
  // mutex twice.
  list_.ShowItemLevel(row);
}

int32_t TCheckRun::CountHtmlRows() const {
  int32_t count = 0;
  for (int32_t row = 0; row < list_.Count(); ++row)
    if (list_.Rows(row).Record->Kind() == fkHTML) ++count;
  return count;
}

int32_t TCheckRun::LastSheetRow() const {
  for (int32_t row = list_.Count() - 1; row >= 0; --row)
    if (list_.Rows(row).StyleSheet() != nullptr) return row;
  return -1;
}

}  // namespace tarvel
