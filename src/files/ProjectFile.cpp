#include "files/ProjectFile.h"

#include <sys/stat.h>

#include <charconv>

#include "defs/IniFile.h"
#include "defs/ProgramSettings.h"
#include "files/FilesMessages.h"
#include "files/Suppression.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "*" and "?" within one segment. On a mismatch after a "*", the star takes
// one more character and the rest is tried again from there.
bool SegmentMatches(std::string_view pattern, std::string_view segment) {
  size_t p = 0, s = 0;
  size_t starP = std::string_view::npos, starS = 0;
  while (s < segment.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == segment[s])) {
      ++p;
      ++s;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starS = s;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      s = ++starS;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  for (size_t at = 0;;) {
    const size_t slash = path.find('/', at);
    segments.push_back(path.substr(at, slash - at));
    if (slash == std::string_view::npos) return segments;
    at = slash + 1;
  }
}

}  // namespace

// The same retry as within a segment, one level up: "**" takes whole
// segments, any other pattern segment matches exactly one.
bool GlobMatches(std::string_view pattern, std::string_view path) {
  const std::vector<std::string_view> want = Segments(pattern), have = Segments(path);
  size_t p = 0, s = 0;
  size_t starP = std::string_view::npos, starS = 0;
  while (s < have.size()) {
    if (p < want.size() && want[p] == "**") {
      starP = p++;
      starS = s;
    } else if (p < want.size() && SegmentMatches(want[p], have[s])) {
      ++p;
      ++s;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      s = ++starS;
    } else {
      return false;
    }
  }
  while (p < want.size() && want[p] == "**") ++p;
  return p == want.size();
}

std::vector<std::string_view> SplitNames(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> names;
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find_first_of(separators, at);
    if (end == std::string_view::npos) end = list.size();
    if (const std::string_view name = Trimmed(list.substr(at, end - at)); !name.empty())
      names.push_back(name);
    at = end + 1;
  }
  return names;
}

bool TProjectFile::Read(const std::string& fileName, TProjectFile& project, std::string& reason) {
  std::string text;
  try {
    LoadFileText(fileName, text);
  } catch (const EInOutError& failure) {
    reason = failure.Reason;
    return false;
  }
  project.fileName_ = fileName;
  project.folder_ = fileName.substr(0, fileName.rfind('/') + 1);
  const TIniFile ini(fileName, text);
  for (const std::string& pattern : ini.Idents("ignore")) {
    Rule rule{pattern, {}};
    const std::string list = ini.ReadString("ignore", pattern, "");
    for (const std::string_view name : SplitNames(list)) {
      if (!TMessageSet().Add(name)) {
        reason = FormatMessage(FilesText::UnknownMessageName, {name});
        return false;
      }
      rule.names.emplace_back(name);
    }
    project.ignore_.push_back(std::move(rule));
  }
  // The settings' own section and ident, read as the INI store reads a
  // stored switch: a number, any but 0 on.
  const TSettingItem& strict = SettingItem(TSettingId::ChkStrict);
  if (const std::string value = ini.ReadString(strict.Section, strict.Ident, ""); !value.empty()) {
    int32_t number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    project.strict_ = number != 0;
  }
  if (!ini.Idents("site").empty()) {
    const std::string root = ini.ReadString("site", "root", "");
    const std::string index = ini.ReadString("site", "index", "");
    project.site_.push_back({RootFolder(project.folder_ + root), SplitIndexFiles(index)});
  }
  return true;
}

std::vector<std::string_view> TProjectFile::IgnoredFor(std::string_view path) const {
  std::vector<std::string_view> names;
  if (!path.starts_with(folder_)) return names;
  path.remove_prefix(folder_.size());
  for (const Rule& rule : ignore_) {
    if (!GlobMatches(rule.pattern, path)) continue;
    names.insert(names.end(), rule.names.begin(), rule.names.end());
  }
  return names;
}

const TProjectFile* TProjectFiles::For(std::string_view folder) const {
  const std::lock_guard lock(mutex_);
  return Lookup(std::string(folder));
}

// The folder's own file, else its parent's, each folder asked once.
const TProjectFile* TProjectFiles::Lookup(const std::string& folder) const {
  if (const auto known = byFolder_.find(folder); known != byFolder_.end()) return known->second;
  const TProjectFile* found = nullptr;
  const std::string fileName = folder + std::string(TProjectFile::kFileName);
  struct stat info {};
  if (::stat(fileName.c_str(), &info) == 0) {
    auto project = std::make_unique<TProjectFile>();
    std::string reason;
    if (TProjectFile::Read(fileName, *project, reason)) {
      found = files_.emplace_back(std::move(project)).get();
    } else {
      problems_.push_back(fileName + ": " + reason);
    }
  } else if (folder.size() > 1) {
    const std::string parent = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
    if (!parent.empty()) found = Lookup(parent);
  }
  byFolder_.emplace(folder, found);
  return found;
}

std::vector<std::string> TProjectFiles::Problems() const {
  const std::lock_guard lock(mutex_);
  return problems_;
}

}  // namespace tarvel
