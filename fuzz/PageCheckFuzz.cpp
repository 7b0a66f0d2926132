// A page from its file's bytes to its messages: loading in the file's own
// code, the editing form, parsing and validation. The first byte chooses the
// document type put before the rest and the report of omitted end tags, so
// that every set of definitions is reached.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/HFile.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

constexpr std::array<std::string_view, 8> kDocTypes = {
    "",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
    "\"http://www.w3.org/TR/html4/strict.dtd\">\n",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n",
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
    "\"http://www.w3.org/TR/html4/frameset.dtd\">\n",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">\n",
    "<!DOCTYPE html>\n",
};

// The elements whose omitted end tags are reported, one a line.
constexpr std::array<std::string_view, 4> kReportLists = {
    "",
    "p\r\nli\r\n",
    "html\r\nhead\r\nbody\r\np\r\nli\r\ndt\r\ndd\r\noption\r\nthead\r\ntbody\r\ntfoot\r\n"
    "colgroup\r\ntr\r\nth\r\ntd\r\n",
    "P\r\n\r\nnot-an-element\r\n",
};

TDataNode& DataTree() {
  static TDataNode* tree = [] {
    TDataNode* root = InitSettingsTree().release();
    root->SetText(TextResourceCheckers());
    return root;
  }();
  return *tree;
}

bool Within(int32_t position, int32_t length, size_t size) {
  return position >= 0 && length >= 0 && static_cast<size_t>(position) + length <= size;
}

// Every position handed out points into the text, and the messages stay in
// position order.
void CheckPositions(const THPageCheck& check) {
  const size_t size = check.Text->size();
  const THErrors& errors = *check.Errors;
  for (int32_t i = 0; i < errors.Count(); ++i) {
    Require(Within(errors.Positions(i), errors.Lengths(i), size), "a message lies in the text");
    Require(i == 0 || errors.Positions(i - 1) <= errors.Positions(i), "messages are in order");
  }
  for (const THLink& link : check.Results.Links) {
    if (link.Attribute != nullptr)
      Require(Within(link.Attribute->ValuePos, link.Attribute->ValueLen, size),
              "a link value lies in the text");
  }
}

}  // namespace
}  // namespace tarvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  TDataNode& tree = DataTree();
  tree.WriteBool(SettingTreePath(TSettingId::H4EndTag), (choice & 0x08) != 0);
  tree.WriteValue(SettingTreePath(TSettingId::H4EndTagRep), kReportLists[(choice >> 4) & 3]);
  tree.WriteBool(SettingTreePath(TSettingId::ChkStrict), (choice & 0x40) != 0);

  std::string bytes(kDocTypes[choice & 7]);
  bytes += AsText(data + 1, size - 1);
  THTextFile file(WriteScratchFile(bytes));
  try {
    file.Load();
  } catch (const E_THFile&) {
    return 0;  // not readable: the program shows the failure and checks nothing
  } catch (const E_TextEncode&) {
    return 0;  // not a text, or in no code it can tell
  }
  const THPageCheck check =
      CheckPageText(std::make_shared<const std::string>(file.GetText()), tree);
  CheckPositions(check);
  return 0;
}
