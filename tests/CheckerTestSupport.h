// What the tests of pages, files and the checker share: the program's data
// tree with the checker definitions, and the DOCTYPE line of most test pages.
#pragma once

#include <string>

#include "defs/DataNode.h"
#include "defs/TextResources.h"

namespace tarvel {

// The default settings and the checker definitions, as after the first check
// run; built once and never changed.
inline const TDataNode& CheckerDataTree() {
  static const TDataNode* tree = [] {
    TDataNode* root = InitSettingsTree().release();
    root->SetText(TextResourceCheckers());
    return root;
  }();
  return *tree;
}

inline const std::string kStrictDocTypeLine =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
    "\"http://www.w3.org/TR/html4/strict.dtd\">\n";

}  // namespace tarvel
