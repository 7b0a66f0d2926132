#include "app/MainSettings.h"

#include "app/TFormTarvMain.h"

namespace tarvel {

TMainSettings::TMainSettings(TFormTarvMain& window) : window_(window) {}

void TMainSettings::LoadSettings() {}

void TMainSettings::SaveSettings() {}

bool TMainSettings::ConfirmClose() { return true; }

void TMainSettings::Shutdown() {}

}  // namespace tarvel
