#include "files/SiteRoots.h"

#include "defs/ProgramSettings.h"
#include "files/HHtmlFile.h"
#include "files/ProjectFile.h"

namespace tarvel {

std::vector<std::string> SplitIndexFiles(std::string_view list) {
  const std::vector<std::string_view> names = SplitNames(list, ";,");
  if (names.empty()) return {"index.html", "index.htm"};
  return {names.begin(), names.end()};
}

std::string RootFolder(std::string_view folder) {
  std::string root = FullLinkPath("", std::string(folder) + "/");
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

void TSiteRoots::Add(std::string_view folder, std::vector<std::string> indexFiles) {
  roots_.push_back({RootFolder(folder), std::move(indexFiles)});
}

const TSiteRoot* TSiteRoots::For(std::string_view fileName) const {
  const TSiteRoot* found = nullptr;
  for (const TSiteRoot& root : roots_)
    if (fileName.starts_with(root.Folder) &&
        (found == nullptr || root.Folder.size() > found->Folder.size()))
      found = &root;
  return found;
}

void TSiteRoots::SetIndexFiles(const std::vector<std::string>& indexFiles) {
  for (TSiteRoot& root : roots_) root.IndexFiles = indexFiles;
}

TSiteRoots LoadSiteRoots(const TDataNode& dataTree) {
  TSiteRoots roots;
  const std::vector<std::string> indexFiles =
      SplitIndexFiles(dataTree.ReadValue(SettingTreePath(TSettingId::SiteIndexFiles)));
  // A folder name may hold a comma: roots are separated by ";" alone.
  const std::string folders = dataTree.ReadValue(SettingTreePath(TSettingId::SiteRoots));
  for (const std::string_view folder : SplitNames(folders, ";")) roots.Add(folder, indexFiles);
  return roots;
}

}  // namespace tarvel
