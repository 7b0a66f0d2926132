// The captions of the source tabs: the file's name, and where two open
// files share a name, the name after its folder's ("sub/index.html"), so
// that no two tabs look alike for want of it.
#pragma once

#include <string>
#include <vector>

namespace tarvel {

// One caption for each full path, in their order.
std::vector<std::string> TabCaptions(const std::vector<std::string>& paths);

}  // namespace tarvel
