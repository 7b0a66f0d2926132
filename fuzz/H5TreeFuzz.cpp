// The fast HTML5 tree builder against the library's path on any text that
// follows the standard's DOCTYPE: where the fast builder takes the page, the
// tree, every span and every message must be the library's.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "H5TreeDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  const std::string text = "<!DOCTYPE html>" + std::string(AsText(data, size));
  if (!WithinLimits(text, kHtml5Limits)) return 0;
  const TH5Build fast = BuildH5Tree(text, false);
  if (!fast.Handled) return 0;
  Require(fast.Dump == BuildH5Tree(text, true).Dump, "the fast tree is the library's");
  return 0;
}
