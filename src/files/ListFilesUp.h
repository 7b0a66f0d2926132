// Listing a folder's files recursively.
#pragma once

#include <string>
#include <vector>

namespace tarvel {

// Appends the full path of every entry of `folder` ("/" is added to it when
// missing), in the order the file system gives them, "." and ".." skipped;
// a folder's entry comes before its contents (pre-order) and, with
// `markFolders`, ends with "/". With `recurse`, sub-folders are listed in
// place. A folder that cannot be read contributes nothing; a symbolic link
// to a folder that is being listed already (a loop) is listed as an entry
// but not entered again. Raises nothing of its own.
void ListFiles(const std::string& folder, std::vector<std::string>& list, bool recurse,
               bool markFolders, bool clearList);

}  // namespace tarvel
