// Keeps Tarvel to one running instance per user: the first instance holds an
// exclusive lock on a file in the user's runtime folder for as long as it
// runs. The system drops the lock when its process ends in any way, so a
// lock file left behind by a crashed instance blocks nobody.
#pragma once

#include <string>

namespace tarvel {

// Where the lock lives: "Tarvel_version_0.10.lock" in $XDG_RUNTIME_DIR, or,
// where that is unset or relative, "Tarvel_version_0.10-<uid>.lock" in the
// system's temporary folder.
std::string InstanceLockPath();
// Where the running instance takes the files of a later start: a local
// socket named "Tarvel_version_0.10.socket" in a folder only the user may
// enter. That is $XDG_RUNTIME_DIR, or else "Tarvel_version_0.10-<uid>" in
// the system's temporary folder, made with mode 0700 when missing. Raises
// std::system_error when that folder cannot be made, or is not the user's
// alone.
std::string InstanceSocketPath();

class TSingleInstance {
 public:
  // Tries the lock without waiting. Raises std::system_error when the lock
  // file cannot be opened or locked for another reason than a holder.
  explicit TSingleInstance(const std::string& lockPath = InstanceLockPath());
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // False when another instance holds the lock: this one is to end.
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace tarvel
