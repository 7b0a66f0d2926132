#include "files/ListFilesUp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string_view>
#include <utility>

namespace tarvel {
namespace {

using TFolderId = std::pair<dev_t, ino_t>;

// An entry of a folder. Most file systems tell a plain file by its entry,
// which spares it a stat: only folders, links and entries of unknown type
// are looked at further.
struct TEntry {
  std::string name;
  bool mayBeFolder;
};

// A folder being listed: its path (ending with "/"), its id and the entries
// still to list. The entries are read at once and the folder closed again,
// so a deep tree never holds one open handle per level.
struct TOpenFolder {
  std::string path;
  TFolderId id;
  std::vector<TEntry> entries;
  size_t next = 0;
};

// The entries of `folder` in the order the file system gives them, without
// "." and ".."; none when it cannot be read.
std::vector<TEntry> ReadEntries(const std::string& folder) {
  std::vector<TEntry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      entries.push_back({std::string(name), entry->d_type != DT_REG});
  }
  ::closedir(dir);
  return entries;
}

// Whether `path` is a folder, a symbolic link followed; its id when it is.
bool IsFolder(const std::string& path, TFolderId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

void ListFiles(const std::string& folder, std::vector<std::string>& list, bool recurse,
               bool markFolders, bool clearList) {
  if (clearList) list.clear();
  std::string root = folder;
  if (!root.ends_with('/')) root += '/';
  TFolderId rootId{};
  if (!IsFolder(root, rootId)) return;

  // The folders on the way from `root` to the one being listed: a loop back
  // to one of them is listed but not entered.
  std::set<TFolderId> entered{rootId};
  std::vector<TOpenFolder> stack;
  stack.push_back({root, rootId, ReadEntries(root)});
  while (!stack.empty()) {
    TOpenFolder& top = stack.back();
    if (top.next == top.entries.size()) {
      entered.erase(top.id);
      stack.pop_back();
      continue;
    }
    const TEntry& entry = top.entries[top.next++];
    std::string path = top.path + entry.name;
    TFolderId id{};
    const bool isFolder = entry.mayBeFolder && IsFolder(path, id);
    if (isFolder && markFolders) path += '/';
    list.push_back(path);
    if (!isFolder || !recurse || !entered.insert(id).second) continue;
    if (!path.ends_with('/')) path += '/';
    std::vector<TEntry> entries = ReadEntries(path);
    stack.push_back({std::move(path), id, std::move(entries)});
  }
}

}  // namespace tarvel
