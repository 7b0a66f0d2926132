#include "app/TabCaptions.h"

#include <string_view>
#include <unordered_map>

namespace tarvel {
namespace {

std::string_view NameOf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// "sub/index.html" of "/site/sub/index.html"; the path itself when it has
// no folder above the name.
std::string_view LastFolderAndName(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return path;
  const size_t before = path.rfind('/', slash - 1);
  return before == std::string_view::npos ? path : path.substr(before + 1);
}

}  // namespace

std::vector<std::string> TabCaptions(const std::vector<std::string>& paths) {
  std::unordered_map<std::string_view, int> sharing;
  for (const std::string& path : paths) ++sharing[NameOf(path)];
  std::vector<std::string> captions;
  captions.reserve(paths.size());
  for (const std::string& path : paths)
    captions.emplace_back(sharing[NameOf(path)] > 1 ? LastFolderAndName(path) : NameOf(path));
  return captions;
}

}  // namespace tarvel
