// Listing a folder's files recursively.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvel {

// Told of a folder that cannot be read, or an entry whose path is too long
// for the system: its path and the errno value.
using TListFailure = std::function<void(const std::string& path, int error)>;

// Appends the full path of every entry of `folder` ("/" is added to it when
// missing), in the order the file system gives them, "." and ".." skipped;
// a folder's entry comes before its contents (pre-order) and, with
// `markFolders`, ends with "/". With `recurse`, sub-folders are listed in
// place. Each folder is entered once, by the first route that leads to it: a
// symbolic link to a folder entered already, or to one that holds `folder`,
// is listed as an entry but not entered. A folder that cannot be read
// contributes nothing, and an entry whose path is too long is left out;
// `failed`, when given, is told of each. Raises nothing of its own.
void ListFiles(const std::string& folder, std::vector<std::string>& list, bool recurse,
               bool markFolders, bool clearList, const TListFailure& failed = {});

}  // namespace tarvel
