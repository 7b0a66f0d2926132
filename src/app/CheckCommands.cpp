#include "app/CheckCommands.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "app/QtText.h"
#include "app/EditorTabs.h"
#include "app/FileListModel.h"
#include "app/ProgressWindow.h"
#include "app/SiteView.h"
#include "app/TFormTarvMain.h"
#include "defs/TextResources.h"
#include "files/CheckRun.h"
#include "files/FilesMessages.h"
#include "files/RunCapture.h"
#include "files/SiteFindings.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

// The hourglass while a check goes on, back however it ends.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The status texts of a run whose workers tell them: the newest reaches the
// status bar a few times a second, and the list's own handler is back, with
// the last text shown, when the relay goes.
class TStatusRelay {
 public:
  explicit TStatusRelay(TFormTarvMain& window)
      : window_(window), saved_(std::move(window.FileList().OnStatus)) {
    window_.FileList().OnStatus = [this](const std::string& text) {
      const std::lock_guard lock(mutex_);
      latest_ = text;
      fresh_ = true;
    };
    QObject::connect(&timer_, &QTimer::timeout, [this] { Show(); });
    timer_.start(kIntervalMs);
  }
  ~TStatusRelay() {
    timer_.stop();
    window_.FileList().OnStatus = std::move(saved_);
    Show();
  }
  TStatusRelay(const TStatusRelay&) = delete;
  TStatusRelay& operator=(const TStatusRelay&) = delete;

 private:
  static constexpr int kIntervalMs = 50;

  void Show() {
    std::string text;
    {
      const std::lock_guard lock(mutex_);
      if (!fresh_) return;
      fresh_ = false;
      text.swap(latest_);
    }
    window_.ShowStatus(QString::fromStdString(text));
  }

  TFormTarvMain& window_;
  TStatusHandler saved_;
  QTimer timer_;
  std::mutex mutex_;
  std::string latest_;
  bool fresh_ = false;
};

bool HasHtmlRow(const TFileList& list) {
  for (int32_t row = 0; row < list.Count(); ++row)
    if (list.Rows(row).Html() != nullptr) return true;
  return false;
}

}  // namespace

TCheckCommands::TCheckCommands(TFormTarvMain& window)
    : Jobs(static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()))),
      window_(window) {
  TMainActions& actions = window_.Actions();
  QObject::connect(actions.Get(TActionId::CheckExecute), &QAction::triggered, &window_,
                   [this] { CheckExecute(); });
  QObject::connect(actions.Get(TActionId::ClearChk), &QAction::triggered, &window_,
                   [this] { ClearChk(); });
}

void TCheckCommands::CheckExecute() {
  const TWaitCursor wait;
  if (!StartRun()) return;
  if (window_.PageControlMain->currentWidget() == window_.TabSheetMainList)
    CheckList();
  else
    window_.Editors().CheckActiveSource();  // ExecuteOnPage for its row
}

bool TCheckCommands::StartRun() {
  window_.ShowStatus(QtText(FilesText::StartingChecker));
  try {
    LoadCheckerDefinitions();
    return true;
  } catch (const std::exception& failure) {
    ShowFailure(failure.what());
    return false;
  }
}

// The site view takes the run's findings once it has ended, and the status
// bar sums them up.
void TCheckCommands::CheckList() {
  TFormProgress form(&window_);
  TCheckRun run(window_.FileList(), form);
  ApplySwitches(run);
  run.ShowOrphans = true;
  if (!HasHtmlRow(window_.FileList())) {
    run.Execute(1);  // nothing to check: the status texts, and no window
    return;
  }
  TSiteFindings findings;
  TRunCapture capture(window_.FileList(), {});
  RunUnderProgress([&] { capture.Run(run, findings, Jobs); }, form);
  window_.Site().TakeFindings(std::move(findings));
  if (!run.Interrupted)
    window_.ShowStatus(QtText(FormatMessage(
        FilesText::CheckFinishedSummary,
        {SiteSummaryText(window_.Site().Findings().Summary(window_.FileList()))})));
}

void TCheckCommands::RunUnderProgress(const std::function<void()>& run, TFormProgress& form) {
  std::string failure;
  const auto execute = [&run, &failure] {
    try {
      run();
    } catch (const std::exception& error) {
      failure = error.what();
    }
  };
  {
    const TStatusRelay status(window_);
    window_.ListModel().BeginWorkerChanges();
    try {
      std::thread runner([&] {
        execute();
        QMetaObject::invokeMethod(&form, &TFormProgress::Finish, Qt::QueuedConnection);
      });
      form.exec();
      runner.join();
    } catch (const std::system_error&) {
      execute();  // no thread to be had: the run goes on here, the window still
    }
    window_.ListModel().EndWorkerChanges();
  }
  if (!failure.empty()) ShowFailure(failure.c_str());
}

void TCheckCommands::ExecuteOnPage(int32_t row) {
  const TWaitCursor wait;
  if (!StartRun()) return;
  TSilentProgress progress;
  TCheckRun run(window_.FileList(), progress);
  ApplySwitches(run);
  run.LinkPositions = true;  // the editor selects the link a message is about
  run.ExecuteOnPage(row);
  TRunCapture(window_.FileList(), {}).HandOverPage(row, window_.Site().PageSink());
  window_.Site().PageTaken();
}

void TCheckCommands::ClearChk() {
  TSilentProgress progress;
  TCheckRun(window_.FileList(), progress).ClearChk();
}

void TCheckCommands::LoadCheckerDefinitions() {
  if (definitionsLoaded_) return;
  window_.DataTree().SetText(TextResourceCheckers());
  definitionsLoaded_ = true;
}

void TCheckCommands::ApplySwitches(TCheckRun& run) const {
  run.ChkLinks = window_.Actions().Get(TActionId::ChkLinks)->isChecked();
  run.ChkSkip = window_.Actions().Get(TActionId::ChkSkip)->isChecked();
}

void TCheckCommands::ShowFailure(const char* what) {
  QMessageBox::critical(&window_, QtText(FilesText::RunFailedCaption), QString::fromUtf8(what));
}

}  // namespace tarvel
