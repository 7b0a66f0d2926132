#include "cli/SettingsInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/CliMessages.h"
#include "parse/HErrors.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// Reads the open pipe `fd` to its end, waiting for each piece at most
// kPipeWaitSeconds.
bool ReadPipeToEnd(int fd, std::string& text, std::string& reason) {
  char buffer[1 << 16];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kPipeWaitSeconds * 1000);
    if (polled == 0) {
      reason = FormatMessage(CliText::PipeSilent, {std::to_string(kPipeWaitSeconds)});
      return false;
    }
    const ssize_t n = polled < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (errno != EINTR && errno != EAGAIN) {
      reason = SystemReason(errno);
      return false;
    }
  }
}

// Opened without waiting for a writer: the wait is the poll's, and has an
// end.
bool ReadPipe(const std::string& path, std::string& text, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  if (!ok) reason = NotRegularFileReason(st.st_mode);  // replaced since the path was looked at
  ok = ok && ReadPipeToEnd(fd, text, reason);
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadSettingsText(const std::string& path, std::string& text, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    reason = SystemReason(errno);
    return false;
  }
  if (S_ISFIFO(st.st_mode)) return ReadPipe(path, text, reason);
  try {
    if (LoadFileText(path, text)) return true;
    reason = SystemReason(EIO);
  } catch (const EInOutError& failure) {
    reason = failure.Reason;
  }
  return false;
}

}  // namespace tarvel
