// The check run's modal progress window: the pass being run, a counter and a
// bar of the steps finished, and a button (or Esc) that stops the pass after
// the steps in progress.
// The passes run on other threads and call it as their TProgress; it keeps
// what they report and shows the newest of it on its own thread, so that the
// window answers however fast the pages go.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "files/CheckRun.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvel {

class TFormProgress : public QDialog, public TProgress {
  Q_OBJECT

 public:
  explicit TFormProgress(QWidget* parent = nullptr);

  // TProgress, from any thread.
  void Begin(std::string_view what, std::string_view title, int32_t first, int32_t last) override;
  void Step(int32_t index, int32_t done) override;
  void Finished(int32_t done) override;
  bool CancelRequested() override { return cancelled_; }
  void End() override {}

  // Closes the window once the run is over; on the window's thread.
  void Finish();
  // Stops the pass after the steps in progress: the button, Esc and closing
  // the window do this.
  void CancelButtonClick();

  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Label1 = nullptr;  // what is being done
  QLabel* Label2 = nullptr;  // the counter
  QPushButton* CancelButton = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // What the passes reported last, guarded by mutex_.
  struct TPassState {
    QString what;
    QString title;
    int32_t first = 0;
    int32_t last = -1;
    int32_t done = 0;    // the steps finished
    int32_t pass = 0;    // counts Begin calls
  };

  void BuildLayout();
  // Shows the reported state; a new pass gives the button back.
  void Refresh();
  // From any thread.
  void PostRefresh();

  std::mutex mutex_;
  TPassState state_;
  int32_t shownPass_ = 0;
  std::atomic<bool> cancelled_ = false;
  std::atomic<bool> refreshPosted_ = false;
  bool finished_ = false;
};

}  // namespace tarvel
