// SIGTERM and SIGHUP (the system shutting down, the user logging out) as a
// Qt signal on the event loop: the handler only writes the signal's number
// into a socket pair, which a socket notifier reads. Nothing else is safe
// inside a signal handler.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarvel {

class TSignalWatch : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one watch per process.
  explicit TSignalWatch(QObject* parent = nullptr);
  ~TSignalWatch() override;

 signals:
  void EndRequested(int signalNumber);

 private:
  void ReadSignal();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarvel
