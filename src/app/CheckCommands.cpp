#include "app/CheckCommands.h"

#include "app/TFormTarvMain.h"

namespace tarvel {

TCheckCommands::TCheckCommands(TFormTarvMain& window) : window_(window) {}

void TCheckCommands::CheckExecute() {}

void TCheckCommands::ClearChk() {}

void TCheckCommands::LoadCheckerDefinitions() {}

}  // namespace tarvel
