// What the source tabs do about files that another program changed or
// deleted while they were open: each such page is reported once, when a
// source page or the program becomes active, with the choice to read the
// file again (its changes dropped only after a second question) or keep
// the editor's text; and a save onto a file that changed or vanished since
// it was read asks first. Nothing on disk is overwritten or recreated
// without a word.
#pragma once

#include <QObject>
#include <functional>
#include <map>

#include "files/HFile.h"

class QWidget;

namespace tarvel {

class TEditorTabs;
class THTextFile;

class TDiskChanges : public QObject {
  Q_OBJECT

 public:
  // Watches the pages of `tabs`; questions are asked over `parent`.
  TDiskChanges(TEditorTabs& tabs, QWidget& parent);

  // Reports every open page whose file changed on disk and has not been
  // reported in that state yet. Not again while its questions are open.
  void CheckOpenPages();
  // Before a save of `record`: true when the file is still the one read,
  // or the user agrees to overwrite or recreate it.
  bool MaySave(THTextFile& record);
  // Runs CheckOpenPages once the current event is done, so that no box
  // opens inside a tab switch.
  void CheckSoon();

  // The confirmation box and the notice; tests answer them themselves.
  std::function<bool(const QString& question)> Ask;
  std::function<void(const QString& notice)> Tell;
  std::function<void(const std::string& message)> ShowError;

 private:
  void Report(THTextFile& record, TDiskChange change);
  void Reload(THTextFile& record);

  TEditorTabs& tabs_;
  // What was reported per page: the file's identity then, so that the same
  // state is not reported twice.
  std::map<const THTextFile*, TFileIdentity> reported_;
  bool checking_ = false;
};

}  // namespace tarvel
