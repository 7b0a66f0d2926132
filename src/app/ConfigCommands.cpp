#include "app/ConfigCommands.h"

#include <QAction>

#include "app/EditorTabs.h"
#include "app/SettingsDialog.h"
#include "app/TFormTarvMain.h"

namespace tarvel {

TConfigCommands::TConfigCommands(TFormTarvMain& window)
    : RunDialog([](TFormTarvSettings& dialog) { dialog.exec(); }), window_(window) {
  QObject::connect(window_.Actions().Get(TActionId::Config), &QAction::triggered, &window_,
                   [this] { ActionConfigExecute(); });
}

void TConfigCommands::ActionConfigExecute() {
  TFormTarvSettings dialog(window_);
  RunDialog(dialog);
  window_.Editors().AssignEditorProp();
  window_.FileList().Sites = LoadSiteRoots(window_.DataTree());
}

}  // namespace tarvel
