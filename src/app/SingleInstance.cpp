#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarvel {
namespace {

constexpr const char* kLockName = "Tarvel_version_0.10";

[[noreturn]] void RaiseSystemError(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The runtime folder when it is usable; empty otherwise.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && runtime[0] == '/' ? runtime : "";
}

std::filesystem::path TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
  return folder.empty() ? "/tmp" : folder;
}

// A folder of the user's own in the temporary folder, which everyone may
// write to: one that someone else made, or opened to others, is refused.
std::string PrivateTemporaryFolder() {
  const std::string folder =
      (TemporaryFolder() / kLockName).string() + "-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseSystemError(folder);
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) RaiseSystemError(folder);
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
    errno = EACCES;
    RaiseSystemError(folder);
  }
  return folder;
}

}  // namespace

std::string InstanceSocketPath() {
  std::string folder = RuntimeFolder();
  if (folder.empty()) folder = PrivateTemporaryFolder();
  return (std::filesystem::path(folder) / kLockName).string() + ".socket";
}

std::string InstanceLockPath() {
  if (const std::string runtime = RuntimeFolder(); !runtime.empty())
    return (std::filesystem::path(runtime) / kLockName).string() + ".lock";
  // The temporary folder is shared by all users, so the name carries the
  // user's number.
  return (TemporaryFolder() / kLockName).string() + "-" + std::to_string(::getuid()) + ".lock";
}

// flock rather than fcntl: its lock belongs to the open file, so a second
// attempt within one process is refused as well.
TSingleInstance::TSingleInstance(const std::string& lockPath) {
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) RaiseSystemError(lockPath);
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    held_ = true;
  } else if (errno != EWOULDBLOCK) {
    const int error = errno;
    ::close(fd_);
    errno = error;
    RaiseSystemError(lockPath);
  }
}

// The file stays: an instance starting at this moment may have opened it
// already and would lock a file no longer in the folder, while a third
// created a new one beside it.
TSingleInstance::~TSingleInstance() { ::close(fd_); }

}  // namespace tarvel
