#include "app/ListCommands.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/QtText.h"
#include "app/AppMessages.h"
#include "app/KeptSelection.h"
#include "app/TFormTarvMain.h"
#include "files/FilesMessages.h"
#include "files/ListFilesUp.h"

namespace tarvel {
namespace {

constexpr size_t kHistoryLength = 9;

std::string ChooseFolderDialog(QWidget* parent, const std::string& title,
                               const std::string& start) {
  return QFileDialog::getExistingDirectory(parent, QtText(title), QtText(start)).toStdString();
}

std::vector<std::string> ChooseFilesDialog(QWidget* parent, const std::string& title,
                                           const std::string& filter) {
  // "*.*" matches every name on the system the filter text comes from, but
  // only names with a dot here: the pattern that does the filtering is "*".
  const QStringList names =
      QFileDialog::getOpenFileNames(parent, QtText(title), {}, QtText(filter) + QStringLiteral(" (*)"));
  std::vector<std::string> files;
  for (const QString& name : names) files.push_back(name.toStdString());
  return files;
}

TRemoveAnswer AskRemoveDialog(QWidget* parent, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QtText(AppText::ConfirmCaption), QtText(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll,
                  parent);
  box.button(QMessageBox::YesToAll)->setText(QtText(AppText::AllButton));
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return TRemoveAnswer::Yes;
    case QMessageBox::No: return TRemoveAnswer::No;
    case QMessageBox::YesToAll: return TRemoveAnswer::All;
    default: return TRemoveAnswer::Cancel;
  }
}

void ErrorBox(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QtText(AppText::ErrorCaption), QtText(message), QMessageBox::Ok,
                  parent);
  box.exec();
}

// `folder` without the "/" at its end ("/" itself stays), so that one folder
// has one spelling in the history.
std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  return folder;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The history menu's caption of its n-th entry: "(&n) path", a "&" of the
// path doubled so that it shows instead of marking a shortcut.
QString HistoryCaption(size_t n, const std::string& folder) {
  return QStringLiteral("(&%1) %2").arg(n).arg(QtText(folder).replace('&', QStringLiteral("&&")));
}

// Passes the list's status texts on at most every 50 ms while it is set up,
// and the last one at Finish: a repaint of the status bar for each of
// 20,000 paths takes seconds on a real display.
class TThinnedStatus {
 public:
  explicit TThinnedStatus(TFileList& list) : list_(list), show_(std::move(list.OnStatus)) {
    list_.OnStatus = [this](const std::string& text) { Take(text); };
  }
  ~TThinnedStatus() { list_.OnStatus = std::move(show_); }
  TThinnedStatus(const TThinnedStatus&) = delete;
  TThinnedStatus& operator=(const TThinnedStatus&) = delete;

  void Finish() {
    if (pending_ && show_) show_(*pending_);
    pending_.reset();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(50);

  void Take(const std::string& text) {
    const Clock::time_point now = Clock::now();
    if (now - shown_ < kInterval) {
      pending_ = text;
      return;
    }
    if (show_) show_(text);
    shown_ = now;
    pending_.reset();
  }

  TFileList& list_;
  TStatusHandler show_;
  Clock::time_point shown_{};
  std::optional<std::string> pending_;
};

}  // namespace

TListCommands::TListCommands(TFormTarvMain& window) : window_(window) {
  Dialogs.ChooseFolder = [&window](const std::string& title, const std::string& start) {
    return ChooseFolderDialog(&window, title, start);
  };
  Dialogs.ChooseFiles = [&window](const std::string& title, const std::string& filter) {
    return ChooseFilesDialog(&window, title, filter);
  };
  Dialogs.AskRemove = [&window](const std::string& question) {
    return AskRemoveDialog(&window, question);
  };
  Dialogs.ShowError = [&window](const std::string& message) { ErrorBox(&window, message); };
  TMainActions& actions = window.Actions();
  QObject::connect(actions.Get(TActionId::AddFolder), &QAction::triggered, &window,
                   [this] { AddFolder(); });
  QObject::connect(actions.Get(TActionId::AddFiles), &QAction::triggered, &window,
                   [this] { AddFiles(); });
  QObject::connect(actions.Get(TActionId::RemoveFiles), &QAction::triggered, &window,
                   [this] { RemoveFiles(); });
}

void TListCommands::AddFolder() {
  Guarded([this] {
    const std::vector<std::string>& history = window_.DirHistory;
    // The top of the history is the folder added last.
    const std::string folder = Dialogs.ChooseFolder(std::string(AppText::AddFolderTitle),
                                                    history.empty() ? "" : history.front());
    if (!folder.empty()) AddFolderPath(folder);
  });
}

void TListCommands::AddFolderPath(const std::string& folder) {
  Guarded([this, &folder] {
    const std::string path = WithoutSlash(folder);
    AddFolderHistory(path);
    std::vector<std::string> files;
    if (ListFolder(path, files)) AddFileList(files);
  });
}

void TListCommands::FolderHistoryClick(QAction* item) {
  const std::string folder = item->data().toString().toStdString();
  if (IsFolder(folder))
    AddFolderPath(folder);
  else
    item->setEnabled(false);  // it stays in the history
}

void TListCommands::AddFiles() {
  Guarded([this] {
    const std::vector<std::string> files = Dialogs.ChooseFiles(
        std::string(AppText::AddFilesTitle), std::string(AppText::AllFilesFilter));
    if (!files.empty()) AddFileList(files);
  });
}

void TListCommands::AddPaths(const std::vector<std::string>& paths) {
  Guarded([this, &paths] {
    std::vector<std::string> files;
    for (const std::string& argument : paths) {
      std::error_code error;
      const std::string path =
          WithoutSlash(std::filesystem::absolute(argument, error).lexically_normal().string());
      if (error) continue;
      if (IsFolder(path)) {
        AddFolderHistory(path);
        ListFolder(path, files);
      } else if (std::filesystem::exists(path, error)) {
        files.push_back(path);
      }
    }
    if (!files.empty()) AddFileList(files);
  });
}

void TListCommands::RemoveFiles() {
  Guarded([this] {
    KeepingSelection(
        [this] { window_.FileList().RemoveFiles(window_.SelectedRows(), Dialogs.AskRemove); });
  });
}

void TListCommands::AddFolderHistory(const std::string& folder) {
  std::vector<std::string>& history = window_.DirHistory;
  const QString added = QtText(folder);
  std::erase_if(history, [&added](const std::string& entry) {
    return QtText(entry).compare(added, Qt::CaseInsensitive) == 0;
  });
  history.insert(history.begin(), folder);
  if (history.size() > kHistoryLength) history.resize(kHistoryLength);
  RebuildHistoryMenu();
}

void TListCommands::RebuildHistoryMenu() {
  QMenu* menu = window_.PopupMenuDirHist;
  // An entry may be rebuilding the menu from its own click, so the old
  // entries go once that click is over.
  for (QAction* old : menu->actions()) {
    menu->removeAction(old);
    old->deleteLater();
  }
  const std::vector<std::string>& history = window_.DirHistory;
  for (size_t i = 0; i < history.size(); ++i) {
    QAction* item = menu->addAction(HistoryCaption(i + 1, history[i]));
    item->setData(QtText(history[i]));
    QObject::connect(item, &QAction::triggered, &window_,
                     [this, item] { FolderHistoryClick(item); });
  }
}

bool TListCommands::ListFolder(const std::string& folder, std::vector<std::string>& list) {
  const std::string root = folder.ends_with('/') ? folder : folder + '/';
  bool opened = IsFolder(root);
  try {
    ListFiles(folder, list, true, true, false, [&root, &opened](const std::string& path, int) {
      if (path == root) opened = false;  // a sub-folder that cannot be read adds nothing
    });
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) Dialogs.ShowError(std::string(FilesText::FolderOpenFailed));
  return opened;
}

void TListCommands::AddFileList(const std::vector<std::string>& paths) {
  TThinnedStatus status(window_.FileList());
  KeepingSelection([this, &paths] { window_.FileList().AddFileList(paths); });
  status.Finish();
}

void TListCommands::KeepingSelection(const std::function<void()>& change) {
  const TKeptSelection kept(*window_.ListView1, window_.FileList());
  change();
  kept.Restore(*window_.ListView1, window_.FileList());
}

void TListCommands::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    Dialogs.ShowError(failure.what());
  }
}

}  // namespace tarvel
