// The texts built into the program: the checker definitions (tagged text,
// merged into the data tree at the first check) and the default settings
// (tab-block text, read at start-up). Both come from data/ at build time.
#pragma once

#include <memory>
#include <string_view>

#include "defs/DataNode.h"

namespace tarvel {

std::string_view TextResourceCheckers();
std::string_view TextResourceSettings();

// The settings tree as start-up builds it: a root named "Root" holding
// Settings\default from the built-in defaults and Settings\current as its copy.
std::unique_ptr<TDataNode> InitSettingsTree();

}  // namespace tarvel
