// The tagged-text reader on damaged text: reading never fails, and what the
// tree writes reads back to the same tree, also when merged into itself.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "defs/DataNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  TDataNode tree("Root");
  tree.SetText(AsText(data, size));
  const std::string written = tree.Text();

  TDataNode copy("Root");
  copy.SetText(written);
  Require(copy.Text() == written, "written text reads back to the same tree");

  tree.SetText(written);
  Require(tree.Text() == written, "merging a tree's own text changes nothing");
  return 0;
}
