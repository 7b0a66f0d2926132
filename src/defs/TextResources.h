// The texts built into the program: the checker definitions (tagged text,
// merged into the data tree at the first check), the default settings
// (tab-block text, read at start-up), the HTML standard's table and its
// named character references (read by the HTML5 check at its first page),
// and the explanations of the messages. All come from data/ at build time.
#pragma once

#include <memory>
#include <string_view>

#include "defs/DataNode.h"

namespace tarvel {

std::string_view TextResourceCheckers();
std::string_view TextResourceSettings();
std::string_view TextResourceHtml5();
std::string_view TextResourceHtml5Entities();
std::string_view TextResourceExplanations();

// The settings tree as start-up builds it: a root named "Root" holding
// Settings\default from the built-in defaults and Settings\current as its copy.
std::unique_ptr<TDataNode> InitSettingsTree();

}  // namespace tarvel
