// ActionConfig: the settings dialog, after which every open editor takes
// the editor property set again, whether the dialog was left by OK or by
// cancel.
#pragma once

#include <functional>

namespace tarvel {

class TFormTarvMain;
class TFormTarvSettings;

class TConfigCommands {
 public:
  // Connects ActionConfig.
  explicit TConfigCommands(TFormTarvMain& window);

  void ActionConfigExecute();

  // Shows the dialog modally; tests replace it to press its buttons.
  std::function<void(TFormTarvSettings& dialog)> RunDialog;

 private:
  TFormTarvMain& window_;
};

}  // namespace tarvel
