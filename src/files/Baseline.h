// The findings a site had when its baseline was taken, so that a check
// reports only the new ones. A finding is its file, relative to the
// baseline file's folder, its message key and a hash of its text with the
// content of the line it starts on: not the line's number, so that lines
// added or removed elsewhere leave it known. Each is kept with its count,
// and each of those absorbs one finding again.
//
// The file is a UTF-8 text, one finding a line after the first:
//
//   tarvel-baseline 1
//   COUNT KEY HASH PATH
//
// separated by one space; HASH is 16 hexadecimal digits, PATH the rest of
// the line with "%", CR and LF written as %25, %0D and %0A.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "files/PageCapture.h"

namespace tarvel {

class TBaseline {
 public:
  // `baselineFile` names the file the baseline is read from or written to;
  // paths are taken relative to its folder.
  explicit TBaseline(const std::string& baselineFile);

  // Reads the file. False, with the reason in `reason`, when it cannot be
  // read or is not of the form above.
  bool Read(std::string& reason);
  // Writes the findings added, replacing the file in one step. Raises
  // EInOutError when it cannot be written.
  void Write() const;

  // Adds a finding of the page at `fileName`, a full path.
  void Add(std::string_view fileName, const TReportedMessage& message);
  // Whether the finding is one the baseline still holds; takes it out once.
  bool Absorb(std::string_view fileName, const TReportedMessage& message);

  // The hash of a message's text and its start line's content (without the
  // blanks at its ends), as 16 hexadecimal digits.
  static std::string Hash(std::string_view text, std::string_view line);

 private:
  std::string EntryOf(std::string_view fileName, const TReportedMessage& message) const;

  std::string fileName_;
  std::string folder_;
  // "KEY HASH PATH" (PATH escaped) -> count; ordered, so that the file is
  // written the same way each time.
  std::map<std::string, int32_t> counts_;
};

}  // namespace tarvel
