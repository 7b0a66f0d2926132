#include "app/DiskChanges.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>

#include "app/AppMessages.h"
#include "app/EditorTabs.h"
#include "app/Questions.h"
#include "app/QtText.h"
#include "app/SourcePage.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

QString AboutFile(std::string_view pattern, const THTextFile& record) {
  return QtText(FormatMessage(pattern, {record.FileName}));
}

}  // namespace

TDiskChanges::TDiskChanges(TEditorTabs& tabs, QWidget& parent) : tabs_(tabs) {
  Ask = [&parent](const QString& question) { return AskYesNo(&parent, question); };
  Tell = [&parent](const QString& notice) { tarvel::Tell(&parent, notice); };
  ShowError = [&parent](const std::string& message) {
    QMessageBox::critical(&parent, QtText(AppText::ErrorCaption), QtText(message));
  };
  connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) CheckSoon();
  });
}

void TDiskChanges::CheckSoon() {
  QTimer::singleShot(0, this, &TDiskChanges::CheckOpenPages);
}

void TDiskChanges::CheckOpenPages() {
  if (checking_) return;
  checking_ = true;
  std::map<const THTextFile*, TFileIdentity> stillOpen;
  const std::vector<TSourcePage*> pages = tabs_.Pages();
  for (TSourcePage* page : pages) {
    THTextFile& record = page->Record();
    const TDiskChange change = record.DiskChange();
    if (change == TDiskChange::Unchanged) continue;
    const TFileIdentity now = FileIdentity(record.FileName);
    const auto reported = reported_.find(&record);
    stillOpen[&record] = now;
    if (reported == reported_.end() || reported->second != now) Report(record, change);
  }
  // Pages closed since, or whose file is back as it was, start afresh.
  reported_ = std::move(stillOpen);
  checking_ = false;
}

void TDiskChanges::Report(THTextFile& record, TDiskChange change) {
  if (change == TDiskChange::Vanished) {
    Tell(AboutFile(AppText::VanishedFromDisk, record));
    return;
  }
  if (!Ask(AboutFile(AppText::ChangedOnDisk, record))) return;
  if (record.IsModified() && !Ask(AboutFile(AppText::ReloadLosesChanges, record))) return;
  Reload(record);
}

// A file that cannot be read again leaves the editor's text as it was. The
// new text is an edit of the page: its messages grey until the next check.
void TDiskChanges::Reload(THTextFile& record) {
  try {
    record.Reload();
  } catch (const std::exception& failure) {
    ShowError(std::string(AppText::ReloadFailed) + record.FileName + "\r\n" + failure.what());
  }
}

bool TDiskChanges::MaySave(THTextFile& record) {
  switch (record.DiskChange()) {
    case TDiskChange::Unchanged:
      return true;
    case TDiskChange::Changed:
      return Ask(AboutFile(AppText::SaveOverChanged, record));
    case TDiskChange::Vanished:
      return Ask(AboutFile(AppText::SaveOverVanished, record));
  }
  return false;
}

}  // namespace tarvel
