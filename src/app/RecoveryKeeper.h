// Keeps every text with unsaved changes in the recovery store of the
// settings folder, a few seconds after the last edit, so that a crash or a
// kill loses nothing typed; forgets a page's text when it is saved or its
// changes discarded, and all of them at a normal close (not when the
// program ends unattended, by a signal or the session's end). The next start
// offers what was kept.
//
// The delay is 3 seconds; the environment variable TARVEL_RECOVERY_DELAY_MS
// sets another (in milliseconds), for tests.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "files/RecoveryStore.h"

class QWidget;

namespace tarvel {

class TFileList;
class THTextFile;

class TRecoveryKeeper : public QObject {
  Q_OBJECT

 public:
  // The texts of the records of `list`, kept in `folder`.
  TRecoveryKeeper(TFileList& list, std::string folder);

  // An edit was made: the texts are kept once the delay has passed without
  // another.
  void EditMade();
  // Now: every text record with unsaved changes is kept, what was kept for
  // the others is forgotten. A store that cannot be written keeps what it
  // had; the next edit tries again.
  void KeepAll();
  void Forget(const THTextFile& record);
  // Everything this run kept or restored; texts that could not be restored
  // stay for the next start.
  void ForgetAll();
  // Asks whether to restore the texts an earlier run kept, naming each
  // page; `restore` puts one back into an editor and tells whether it
  // could. What is declined is forgotten; what could not be restored stays
  // for the next start.
  void OfferRestore(const std::function<bool(const std::string& question)>& ask,
                    const std::function<bool(const TRecoveredText& text)>& restore);

 private:
  TFileList& list_;
  TRecoveryStore store_;
  QTimer timer_;
  // The texts kept by this run, by page: a hash of each, so that an
  // unchanged text is not written again.
  std::map<std::string, size_t> kept_;
};

}  // namespace tarvel
