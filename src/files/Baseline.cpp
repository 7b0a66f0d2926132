#include "files/Baseline.h"

#include <charconv>
#include <filesystem>

#include "files/FilesMessages.h"
#include "parse/HErrors.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr std::string_view kHeader = "tarvel-baseline 1";
constexpr std::string_view kBlanks = " \t";

std::string EscapedPath(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    if (c == '%')
      escaped += "%25";
    else if (c == '\r')
      escaped += "%0D";
    else if (c == '\n')
      escaped += "%0A";
    else
      escaped += c;
  }
  return escaped;
}

bool IsHash(std::string_view text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "KEY HASH PATH" of a line "COUNT KEY HASH PATH", with its count; false
// when the line is of another form.
bool ParseEntry(std::string_view line, std::string_view& entry, int32_t& count) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const auto [stop, error] = std::from_chars(line.data(), line.data() + space, count);
  if (error != std::errc() || stop != line.data() + space || count < 1) return false;
  entry = line.substr(space + 1);
  const size_t keyEnd = entry.find(' ');
  if (keyEnd == 0 || keyEnd == std::string_view::npos) return false;
  const std::string_view hashAndPath = entry.substr(keyEnd + 1);
  return hashAndPath.size() > 17 && hashAndPath[16] == ' ' && IsHash(hashAndPath.substr(0, 16));
}

}  // namespace

TBaseline::TBaseline(const std::string& baselineFile)
    : fileName_(baselineFile) {
  if (!baselineFile.empty())
    folder_ = std::filesystem::absolute(baselineFile).lexically_normal().parent_path().string();
}

std::string TBaseline::Hash(std::string_view text, std::string_view line) {
  const size_t first = line.find_first_not_of(kBlanks);
  line = first == std::string_view::npos
             ? std::string_view()
             : line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
  // FNV-1a, 64 bits: stable across builds and platforms, which a baseline
  // kept in a repository needs.
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  };
  mix(text);
  mix("\n");
  mix(line);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<size_t>(i)] = kDigits[hash & 15];
  return hex;
}

std::string TBaseline::EntryOf(std::string_view fileName, const TReportedMessage& message) const {
  const std::string path =
      std::filesystem::path(fileName).lexically_relative(folder_).generic_string();
  std::string entry(message.def->key);
  ((entry += ' ') += Hash(message.text, message.startLine)) += ' ';
  return entry += EscapedPath(path);
}

void TBaseline::Add(std::string_view fileName, const TReportedMessage& message) {
  ++counts_[EntryOf(fileName, message)];
}

bool TBaseline::Absorb(std::string_view fileName, const TReportedMessage& message) {
  const auto found = counts_.find(EntryOf(fileName, message));
  if (found == counts_.end() || found->second == 0) return false;
  --found->second;
  return true;
}

bool TBaseline::Read(std::string& reason) {
  std::string text;
  try {
    if (!LoadFileText(fileName_, text)) {
      reason = SystemReason(ENOENT);
      return false;
    }
  } catch (const EInOutError& failure) {
    reason = failure.Reason;
    return false;
  }
  const std::vector<std::string> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view entry;
    int32_t count = 0;
    const bool valid = i == 0 ? lines[0] == kHeader : ParseEntry(lines[i], entry, count);
    if (!valid) {
      reason = FormatMessage(FilesText::BaselineDamaged, {std::to_string(i + 1)});
      return false;
    }
    if (i > 0) counts_[std::string(entry)] += count;
  }
  if (lines.empty()) {
    reason = FormatMessage(FilesText::BaselineDamaged, {"1"});
    return false;
  }
  return true;
}

void TBaseline::Write() const {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [entry, count] : counts_) (((text += std::to_string(count)) += ' ') += entry) += '\n';
  SaveFileText(fileName_, text);
}

}  // namespace tarvel
