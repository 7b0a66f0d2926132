#include "app/SignalWatch.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace tarvel {
namespace {

// [0] is written by the handler, [1] read by the notifier.
int signalSockets[2] = {-1, -1};

void OnSignal(int signalNumber) {
  const int saved = errno;
  const auto byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
  errno = saved;
}

constexpr int kWatched[] = {SIGTERM, SIGHUP};

}  // namespace

TSignalWatch::TSignalWatch(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0)
    return;  // the signals keep their default: ending at once
  notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TSignalWatch::ReadSignal);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : kWatched) ::sigaction(signalNumber, &action, nullptr);
}

TSignalWatch::~TSignalWatch() {
  if (notifier_ == nullptr) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kWatched) ::sigaction(signalNumber, &action, nullptr);
  delete notifier_;
  ::close(signalSockets[0]);
  ::close(signalSockets[1]);
  signalSockets[0] = signalSockets[1] = -1;
}

void TSignalWatch::ReadSignal() {
  char byte = 0;
  while (::read(signalSockets[1], &byte, 1) == 1) emit EndRequested(static_cast<unsigned char>(byte));
}

}  // namespace tarvel
