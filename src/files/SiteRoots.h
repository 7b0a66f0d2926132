// Site mode: the folders served as web sites. Under a site root, links
// beginning with "/" resolve against the root, and a link to a folder finds
// the folder's index page, as a web server answers it. Elsewhere the pages
// are files opened from disk, where neither holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "defs/DataNode.h"

namespace tarvel {

struct TSiteRoot {
  std::string Folder;                   // a full path ending in "/"
  std::vector<std::string> IndexFiles;  // tried in order
};

// The index page names of a list separated by ";" or ",", each without
// blanks at its ends; empty names are left out. A list without names gives
// the usual ones, index.html and index.htm.
std::vector<std::string> SplitIndexFiles(std::string_view list);

// A folder as a root: "/" at its end, "." and ".." resolved.
std::string RootFolder(std::string_view folder);

class TSiteRoots {
 public:
  // Adds `folder` as a root with the index page names `indexFiles`.
  void Add(std::string_view folder, std::vector<std::string> indexFiles);
  // The deepest root whose folder holds `fileName` (a full path); null when
  // none does. A site has few roots: they are looked through in turn.
  const TSiteRoot* For(std::string_view fileName) const;
  const std::vector<TSiteRoot>& Roots() const { return roots_; }
  // Every root's index page names become `indexFiles`.
  void SetIndexFiles(const std::vector<std::string>& indexFiles);

 private:
  std::vector<TSiteRoot> roots_;
};

// The roots of Settings\current\Site\Roots (folders separated by ";"), each
// with the index page names of Settings\current\Site\IndexFiles.
TSiteRoots LoadSiteRoots(const TDataNode& dataTree);

}  // namespace tarvel
