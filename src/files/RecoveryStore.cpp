#include "files/RecoveryStore.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr std::string_view kHeader = "Tarvel recovery 1\n";
constexpr std::string_view kPrefix = "recover-";
constexpr std::string_view kSuffix = ".txt";

// FNV-1a: the same path gives the same name in every run.
uint64_t PathHash(std::string_view path) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool IsRecoveryName(std::string_view name) {
  return name.size() == kPrefix.size() + 16 + kSuffix.size() && name.starts_with(kPrefix) &&
         name.ends_with(kSuffix);
}

// The next line of `bytes`, taken off them; false when no line ends.
bool TakeLine(std::string_view& bytes, std::string_view& line) {
  const size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  line = bytes.substr(0, end);
  bytes.remove_prefix(end + 1);
  return true;
}

std::string IdentityLine(const TFileIdentity& identity) {
  return std::to_string(identity.Device) + " " + std::to_string(identity.Inode) + " " +
         std::to_string(identity.Stamp.Time) + " " + std::to_string(identity.Stamp.Size);
}

bool ParseIdentity(std::string_view line, TFileIdentity& identity) {
  unsigned long long device = 0, inode = 0;
  long long time = 0, size = 0;
  char end = 0;
  if (std::sscanf(std::string(line).c_str(), "%llu %llu %lld %lld%c", &device, &inode, &time,
                  &size, &end) != 4)
    return false;
  identity = {device, inode, {time, size}};
  return true;
}

// The parts of a recovery file's bytes; false when they are not one.
bool ParseRecovery(std::string_view bytes, TRecoveredText& recovered) {
  if (!bytes.starts_with(kHeader)) return false;
  bytes.remove_prefix(kHeader.size());
  std::string_view path, identity;
  if (!TakeLine(bytes, path) || !TakeLine(bytes, identity) ||
      !ParseIdentity(identity, recovered.Base))
    return false;
  try {
    recovered.FileName = URLUnescape(path);
  } catch (const EURLUnescapeError&) {
    return false;
  }
  recovered.Text = std::string(bytes);
  return !recovered.FileName.empty();
}

}  // namespace

std::string TRecoveryStore::PathOf(const std::string& fileName) const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(fileName)));
  return folder_ + "/" + std::string(kPrefix) + hex + std::string(kSuffix);
}

void TRecoveryStore::Keep(const std::string& fileName, const TFileIdentity& base,
                          std::string_view text) const {
  std::string bytes(kHeader);
  bytes.append(URLEscape(fileName)).append("\n").append(IdentityLine(base)).append("\n");
  bytes.append(text);
  SaveFileText(PathOf(fileName), bytes);
}

void TRecoveryStore::Forget(const std::string& fileName) const {
  ::unlink(PathOf(fileName).c_str());
}

std::vector<TRecoveredText> TRecoveryStore::List() const {
  std::vector<TRecoveredText> kept;
  DIR* dir = ::opendir(folder_.c_str());
  if (dir == nullptr) return kept;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsRecoveryName(entry->d_name)) continue;
    std::string bytes;
    TRecoveredText recovered;
    try {
      if (LoadFileText(folder_ + "/" + entry->d_name, bytes) && ParseRecovery(bytes, recovered))
        kept.push_back(std::move(recovered));
    } catch (const EInOutError&) {
      // One that cannot be read is passed over, as one that is not whole.
    }
  }
  ::closedir(dir);
  std::sort(kept.begin(), kept.end(), [](const TRecoveredText& a, const TRecoveredText& b) {
    return a.FileName < b.FileName;
  });
  return kept;
}

}  // namespace tarvel
