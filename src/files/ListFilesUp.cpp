#include "files/ListFilesUp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include <set>
#include <string_view>
#include <utility>

#include "parse/TemporaryFiles.h"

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
// "." and ".."; none when it cannot be read, which `failed` is told.
std::vector<TEntry> ReadEntries(const std::string& folder, const TListFailure& failed) {
  std::vector<TEntry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (failed) failed(folder, errno);
    return entries;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // A save's temporary is no file of the site, even when one was left
    // behind by a save that never finished.
    if (name != "." && name != ".." && !IsTemporaryName(name))
      entries.push_back({std::string(name), entry->d_type != DT_REG});
  }
  ::closedir(dir);
  return entries;
}

enum class TEntryKind { File, Folder, Unreachable };

// What `path` is, a symbolic link followed, and its id when a folder. A path
// too long for the system is Unreachable; a broken link counts as a file.
TEntryKind KindOf(const std::string& path, TFolderId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENAMETOOLONG ? TEntryKind::Unreachable : TEntryKind::File;
  if (!S_ISDIR(st.st_mode)) return TEntryKind::File;
  id = {st.st_dev, st.st_ino};
  return TEntryKind::Folder;
}

// The ids of the folders that hold `root`, up to "/": a link to one of them
// would list `root` again by another route.
std::set<TFolderId> FoldersAbove(const std::string& root) {
  std::set<TFolderId> above;
  std::string path = root;
  TFolderId id{}, below{};
  KindOf(root, below);
  for (int level = 0; level < 4096; ++level) {
    path += "../";
    if (KindOf(path, id) != TEntryKind::Folder || id == below) break;  // "/" is its own parent
    above.insert(id);
    below = id;
  }
  return above;
}

}  // namespace

void ListFiles(const std::string& folder, std::vector<std::string>& list, bool recurse,
               bool markFolders, bool clearList, const TListFailure& failed) {
  if (clearList) list.clear();
  std::string root = folder;
  if (!root.ends_with('/')) root += '/';
  TFolderId rootId{};
  if (KindOf(root, rootId) != TEntryKind::Folder) return;

  // Every folder is entered once, by the first route that leads to it, and
  // the folders holding the root not at all: links between folders, back
  // up the tree or to "/" are listed as entries but not followed again.
  std::set<TFolderId> entered = FoldersAbove(root);
  entered.insert(rootId);
  std::vector<TOpenFolder> stack;
  stack.push_back({root, rootId, ReadEntries(root, failed)});
  while (!stack.empty()) {
    TOpenFolder& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const TEntry& entry = top.entries[top.next++];
    std::string path = top.path + entry.name;
    TFolderId id{};
    const TEntryKind kind = entry.mayBeFolder ? KindOf(path, id) : TEntryKind::File;
    if (kind == TEntryKind::Unreachable) {
      if (failed) failed(path, ENAMETOOLONG);
      continue;
    }
    const bool isFolder = kind == TEntryKind::Folder;
    if (isFolder && markFolders) path += '/';
    list.push_back(path);
    if (!isFolder || !recurse || !entered.insert(id).second) continue;
    if (!path.ends_with('/')) path += '/';
    std::vector<TEntry> entries = ReadEntries(path, failed);
    stack.push_back({std::move(path), id, std::move(entries)});
  }
}

}  // namespace tarvel
