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
