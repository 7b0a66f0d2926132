// The texts kept for recovery: each source with unsaved changes is written
// to a file of its own in the settings folder, so that a crash, a kill or
// the end of the session loses nothing typed. The next start lists them and
// offers them back.
//
// A file is named "recover-" + 16 hexadecimal digits (a hash of the page's
// path) + ".txt" and holds the line "Tarvel recovery 1", the page's path
// URL-escaped on a line of its own, a line with the identity of the file
// the text was edited from (device, inode, last-write time in nanoseconds
// and size, in decimal, separated by spaces), then the text in its editing
// form.
// Each is written in one step (a temporary renamed over it), so it is
// always whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parse/TextUtils.h"

namespace tarvel {

struct TRecoveredText {
  std::string FileName;  // the page's full path
  TFileIdentity Base;    // the file the text was read from
  std::string Text;      // its text as the editor held it (editing form)
};

class TRecoveryStore {
 public:
  // The store in `folder`, usually the settings folder.
  explicit TRecoveryStore(std::string folder) : folder_(std::move(folder)) {}

  // Keeps `text`, edited from the file `base`, for the page at `fileName`,
  // replacing what was kept for it. Raises EInOutError when it cannot be
  // written.
  void Keep(const std::string& fileName, const TFileIdentity& base, std::string_view text) const;
  // Forgets what was kept for the page; nothing when there is nothing.
  void Forget(const std::string& fileName) const;
  // Everything kept, in the order of the pages' paths. Files that are not
  // whole recovery files are passed over.
  std::vector<TRecoveredText> List() const;

  // The recovery file of the page at `fileName`.
  std::string PathOf(const std::string& fileName) const;

 private:
  std::string folder_;
};

}  // namespace tarvel
