// A later start of the program hands its files and folders to the running
// instance over a local socket, and ends. The running one lists them as the
// command line does at start and comes to the front; an empty hand-over
// only brings it to the front.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

namespace tarvel {

class TInstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit TInstanceServer(QObject* parent = nullptr);

  // Listens at `socketPath`, taking the place of a socket a crashed
  // instance left; only the instance holding the lock may. False when it
  // cannot listen: later starts then end without handing anything over.
  bool Listen(const std::string& socketPath);

  // Called with each hand-over's paths (absolute; empty to come forward).
  std::function<void(const std::vector<std::string>& paths)> OnHandOver;

 private:
  void TakeConnection();

  QLocalServer* server_ = nullptr;
};

// What a later start does: `paths` made absolute against this process's
// folder and sent to the instance at `socketPath`, waiting up to `waitMs`
// for it to listen (it may be starting itself). False when nothing took
// them.
bool HandOver(const std::string& socketPath, const std::vector<std::string>& paths, int waitMs);

}  // namespace tarvel
