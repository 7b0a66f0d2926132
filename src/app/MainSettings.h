// What the main window keeps across starts: its INI items (window bounds,
// the check switches, the folder history, the settings tree's values) read
// at start and written at shutdown, and the shutdown itself: the closing
// question, the check records, then the settings.
#pragma once

namespace tarvel {

class TFormTarvMain;

class TMainSettings {
 public:
  explicit TMainSettings(TFormTarvMain& window);

  // Reads every INI item into the window (first run: the defaults).
  void LoadSettings();
  // Writes every INI item from the window.
  void SaveSettings();
  // The closing question; false when the user keeps the window open.
  bool ConfirmClose();
  // At shutdown: the check records, then the settings.
  void Shutdown();

 private:
  TFormTarvMain& window_;
};

}  // namespace tarvel
