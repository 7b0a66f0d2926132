// What the main window keeps across starts: its INI items (window bounds,
// the check switches, the folder history, the settings tree's values and
// the editor properties) read at start and written at shutdown, and the
// shutdown itself: the closing question, the check records, then the
// settings.
//
// The INI file is read once at start and written once at shutdown (and
// when the settings dialog stores its items); every item is read from and
// written into the copy in between. A step that fails is shown in the
// error box and the rest goes on: a start-up step leaves its item at the
// default, a file that cannot be read or written is told, naming the items
// not stored, and the settings stay in effect for the rest of the run.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "defs/EditorProp.h"

namespace tarvel {

class TFormTarvMain;
class TRegManager;
class TRegFiler;

class TMainSettings {
 public:
  // Connects ActionClearRecData; ActionRecordChk toggles its own check mark.
  explicit TMainSettings(TFormTarvMain& window);
  ~TMainSettings();

  // The window's start-up: on the first run (no INI file) writes the
  // design values, then LoadSettings, then the file list's extension lists
  // from the settings tree (so a change takes effect at the next start).
  void Start();
  // Reads every INI item into the window and rebuilds the history menu;
  // the window is placed centred at the size read.
  void LoadSettings();
  // Writes every INI item from the window.
  void SaveSettings();
  // The closing question, asked when a text source is open in an editor or
  // has unsaved changes; false when the user keeps the window open.
  bool ConfirmClose();
  // At shutdown: the check records (when recording is on and the record
  // file was read), then the settings.
  void Shutdown();
  // Writes the items changed since the last store to the INI file; false,
  // after the error box naming them, when it cannot be written.
  bool StoreItems();

  TRegManager& RegManager1() { return *regManager_; }

  // The template of every editor, kept in the INI file's section
  // TEditorProp; the built-in values until one is read.
  TEditorProp EditorProp1;
  // Asks the closing question; the confirmation box unless replaced (tests
  // answer it themselves).
  std::function<bool(const QString& question)> AskClose;

 private:
  void ReadIniFile();
  void ReadRecordFile();
  void WriteFirstRunValues();
  void LoadBounds();
  void SaveBounds();
  void LoadCheckMarks();
  void SaveCheckMarks();
  void LoadHistory();
  void SaveHistory();
  void LoadEditorProp();
  void SaveEditorProp();
  void WriteRecords();
  // Runs `step`, showing what it raises in the error box.
  void Guarded(const std::function<void()>& step);
  void ShowError(const std::string& message);
  TRegFiler& Filer(const char* name);

  TFormTarvMain& window_;
  std::unique_ptr<TRegManager> regManager_;
};

}  // namespace tarvel
