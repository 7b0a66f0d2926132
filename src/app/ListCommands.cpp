#include "app/ListCommands.h"

#include "app/TFormTarvMain.h"

namespace tarvel {

TListCommands::TListCommands(TFormTarvMain& window) : window_(window) {}

void TListCommands::AddFolder() {}

void TListCommands::AddFolderPath(const std::string&) {}

void TListCommands::AddFiles() {}

void TListCommands::AddPaths(const std::vector<std::string>&) {}

void TListCommands::RemoveFiles() {}

void TListCommands::AddFolderHistory(const std::string&) {}

void TListCommands::RebuildHistoryMenu() {}

}  // namespace tarvel
