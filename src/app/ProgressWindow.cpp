#include "app/ProgressWindow.h"

#include "app/QtText.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "files/FilesMessages.h"

namespace tarvel {
namespace {

constexpr int kRefreshMs = 20;

}  // namespace

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormProgress"));
  setModal(true);
  setWindowTitle(QtText(FilesText::ProgressTitle));
  QFont font(QStringLiteral("IPAPGothic"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(392, 123);
  BuildLayout();
}

void TFormProgress::BuildLayout() {
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(16, 24, 361, 17);
  ProgressBar1->setTextVisible(false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(16, 52, 361, 16);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(16, 72, 361, 16);
  CancelButton = new QPushButton(QtText(FilesText::CancelCaption), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(156, 92, 79, 25);
  CancelButton->setAutoDefault(false);
  CancelButton->setEnabled(false);  // until the first pass begins
  connect(CancelButton, &QPushButton::clicked, this, &TFormProgress::CancelButtonClick);
}

void TFormProgress::Begin(std::string_view what, std::string_view title, int32_t first,
                          int32_t last) {
  const std::lock_guard lock(mutex_);
  state_.what = QtText(what);
  state_.title = QtText(title);
  state_.first = first;
  state_.last = last;
  state_.done = 0;
  ++state_.pass;
  cancelled_ = false;  // each pass can be stopped on its own
  PostRefresh();
}

// A step taken is not yet a step done: the window counts only those.
void TFormProgress::Step(int32_t, int32_t) {}

void TFormProgress::Finished(int32_t done) {
  const std::lock_guard lock(mutex_);
  state_.done = std::max(state_.done, done);
  PostRefresh();
}

// The first step after a pause shows at once, the steps that follow within
// kRefreshMs together at its end: a site's thousands of steps cost the
// window's thread a few refreshes, not a core.
void TFormProgress::PostRefresh() {
  if (refreshPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        Refresh();
        QTimer::singleShot(kRefreshMs, this, [this] {
          refreshPosted_ = false;
          Refresh();
        });
      },
      Qt::QueuedConnection);
}

void TFormProgress::Refresh() {
  TPassState state;
  {
    const std::lock_guard lock(mutex_);
    state = state_;
  }
  if (state.pass != shownPass_) {
    shownPass_ = state.pass;
    setWindowTitle(state.title);
    Label1->setText(state.what);
    ProgressBar1->setRange(0, state.last - state.first + 1);
    CancelButton->setEnabled(true);
  }
  ProgressBar1->setValue(state.done);
  if (CancelButton->isEnabled())
    Label2->setText(QStringLiteral("%1/%2").arg(state.done).arg(state.last - state.first + 1));
}

void TFormProgress::CancelButtonClick() {
  if (!CancelButton->isEnabled()) return;
  cancelled_ = true;
  CancelButton->setEnabled(false);
  Label2->setText(QtText(FilesText::Cancelling));
}

void TFormProgress::Finish() {
  finished_ = true;
  accept();
}

void TFormProgress::reject() { CancelButtonClick(); }

void TFormProgress::closeEvent(QCloseEvent* event) {
  if (finished_) return QDialog::closeEvent(event);
  event->ignore();  // the run ends the window; closing it only stops the run
  CancelButtonClick();
}

void TFormProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
}

}  // namespace tarvel
