#include "parse/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

constexpr std::string_view kMark = ".tarvel-";
// "." + the mark + a process id and a count of up to 10 digits each + "-".
constexpr size_t kLongestAddition = 1 + kMark.size() + 10 + 1 + 10;
constexpr size_t kLongestStem = NAME_MAX - kLongestAddition;
// A save takes seconds at most; a temporary this old is stale whoever wrote it.
constexpr time_t kStaleAge = 24 * 60 * 60;

bool AllDigits(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The part of `baseName` a temporary name keeps, never cut inside a
// character.
std::string_view Stem(std::string_view baseName) {
  if (baseName.size() <= kLongestStem) return baseName;
  size_t cut = 0;
  while (cut < baseName.size()) {
    const size_t next = cut + Utf8SequenceLength(baseName, cut);
    if (next > kLongestStem) break;
    cut = next;
  }
  return baseName.substr(0, cut);
}

// The writer's process id of a temporary name; -1 when `name` is none.
long WriterOf(std::string_view name) {
  if (!name.starts_with('.')) return -1;
  const size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark == 0) return -1;
  const std::string_view numbers = name.substr(mark + kMark.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash)) ||
      !AllDigits(numbers.substr(dash + 1)))
    return -1;
  return std::stol(std::string(numbers.substr(0, dash)));
}

bool WriterIsGone(long pid) {
  if (pid == ::getpid()) return false;
  return pid > INT_MAX || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

// What every temporary of `baseName` begins with.
std::string TemporaryPrefix(std::string_view baseName) {
  std::string prefix = ".";
  return prefix.append(Stem(baseName)).append(kMark);
}

}  // namespace

std::string TemporaryName(std::string_view baseName, long pid, unsigned count) {
  return TemporaryPrefix(baseName)
      .append(std::to_string(pid))
      .append("-")
      .append(std::to_string(count));
}

bool IsTemporaryName(std::string_view name) { return WriterOf(name) >= 0; }

void RemoveStaleTemporaries(const std::string& folder, std::string_view baseName) {
  const std::string prefix = baseName.empty() ? std::string() : TemporaryPrefix(baseName);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const long pid = WriterOf(name);
    if (pid < 0 || !name.starts_with(prefix)) continue;
    // Only a plain file is a temporary: a folder or link of that name is
    // someone else's.
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    if (WriterIsGone(pid) || now - st.st_mtim.tv_sec > kStaleAge)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace tarvel
