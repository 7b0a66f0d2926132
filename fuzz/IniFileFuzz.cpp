// The INI reader on any bytes. The names the text seems to hold are read,
// then an ident is deleted, a section erased and a value written; the file
// written after that reads every value as the changed text in memory did.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "defs/IniFile.h"

namespace tarvel {
namespace {

constexpr size_t kMaxNames = 8;
constexpr std::string_view kMissing = "\x01";

struct Names {
  std::vector<std::string> sections{"Fuzz"};
  std::vector<std::string> idents{"Key"};
};

// "[name]" and "name=" on the lines; whether the reader takes them as names
// is its own business.
Names NamesIn(std::string_view text) {
  Names names;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t open = line.find('['), close = line.rfind(']');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close &&
        names.sections.size() < kMaxNames)
      names.sections.emplace_back(line.substr(open + 1, close - open - 1));
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && names.idents.size() < kMaxNames)
      names.idents.emplace_back(line.substr(0, equals));
  }
  return names;
}

std::vector<std::string> ReadAll(const TIniFile& ini, const Names& names) {
  std::vector<std::string> values;
  for (const std::string& section : names.sections)
    for (const std::string& ident : names.idents)
      values.push_back(ini.ReadString(section, ident, kMissing));
  return values;
}

// The start of the text up to its first line break or NUL, at most 64 bytes,
// without blanks at its ends: a value that reads back as written.
std::string ValueFrom(std::string_view text) {
  std::string_view value =
      text.substr(0, std::min(text.find_first_of(std::string_view("\r\n\0", 3)), size_t{64}));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return std::string(value);
}

}  // namespace
}  // namespace tarvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  const std::string_view text = AsText(data, size);
  const std::string& path = WriteScratchFile(text);
  const Names names = NamesIn(text);
  TIniFile ini(path);
  ReadAll(ini, names);

  ini.DeleteKey(names.sections.back(), names.idents.back());
  if (names.sections.size() > 2) ini.EraseSection(names.sections[1]);
  const std::string value = ValueFrom(text);
  ini.WriteString("Fuzz", "Key", value);
  Require(ini.ReadString("Fuzz", "Key", kMissing) == value, "a value reads back as written");

  const std::vector<std::string> values = ReadAll(ini, names);
  ini.UpdateFile();
  const TIniFile written(path);
  Require(ReadAll(written, names) == values, "the file written reads as the text in memory");
  return 0;
}
