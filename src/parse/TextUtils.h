// Small stateless helpers on byte strings (UTF-8): sets of bytes to scan for,
// clean-up of attribute values and declarations, the non-throwing front end to
// the pattern matcher, URL-style escaping for keys and settings values,
// whole-file access, an exact list search and truncation for display.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parse/SystemReasons.h"

namespace tarvel {

// A set of bytes, each tested with one table lookup: string_view's
// find_first_of and find_first_not_of make a call for every byte.
class TByteSet {
 public:
  constexpr explicit TByteSet(std::string_view bytes) {
    for (const char c : bytes) has_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Contains(char c) const { return has_[static_cast<unsigned char>(c)]; }
  // The offset of the first byte of `text` in the set, or npos.
  constexpr size_t FindIn(std::string_view text) const { return Find(text, true); }
  // The offset of the first byte of `text` outside the set, or npos.
  constexpr size_t FindOutside(std::string_view text) const { return Find(text, false); }

 private:
  constexpr size_t Find(std::string_view text, bool inSet) const {
    for (size_t i = 0; i < text.size(); ++i)
      if (Contains(text[i]) == inSet) return i;
    return std::string_view::npos;
  }

  std::array<bool, 256> has_{};
};

// CR and LF, which end a line alone or together.
inline constexpr TByteSet kLineBreaks("\r\n");

// "A" to "Z" become lower case; every other byte stays, so UTF-8 is safe.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c;
}

// `text` with LowerAscii applied to every byte.
std::string LowerAsciiText(std::string_view text);

class EURLUnescapeError : public std::runtime_error {
 public:
  EURLUnescapeError() : std::runtime_error("URL unescape error") {}
};

// A file that exists could not be opened, written or replaced.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int errorNumber, std::string reason = {})
      : std::runtime_error(message),
        ErrorNumber(errorNumber),
        Reason(reason.empty() ? SystemReason(errorNumber) : std::move(reason)) {}
  const int ErrorNumber;     // the errno value
  const std::string Reason;  // why, in Japanese words: the errno's reason or what the path is
};

// What tells one version of a file from another: its last-write time in
// nanoseconds since 1970 and its size in bytes. Both -1 for a file that
// cannot be found; Time 0 for a time the nanosecond count cannot hold.
struct TFileStamp {
  int64_t Time = -1;
  int64_t Size = -1;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at `fileName` now.
TFileStamp FileStamp(const std::string& fileName);

// Which file a path leads to and which version of it: the device and inode
// numbers with the stamp. A file replaced by another one (a rename over it,
// a symbolic link put in its place) tells even when its stamp is the same.
// The default identity for a file that cannot be found.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  TFileStamp Stamp;
  bool Exists() const { return Stamp.Size >= 0; }
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file at `fileName` now, a symbolic link followed.
TFileIdentity FileIdentity(const std::string& fileName);

// Removes one quote (" or ') at the start of a line, then one at the end of a
// line; for a one-line value, one at each end, each end on its own.
std::string StripQuotes(std::string text);
// Every run of bytes 0x00 to 0x20 becomes one space.
std::string CollapseBlanks(std::string text);
// CollapseBlanks, then no blank at either end.
std::string NormalizeBlanks(std::string text);
// NormalizeBlanks(StripQuotes(token)): an attribute value as the checks read
// it, made in one pass when the token is on one line.
std::string AttributeValueText(std::string_view token);

// Whether a one-line `text` begins with a scheme as links are told apart:
// ASCII letters, digits or "_", then ":". Asked for every link, so no
// pattern is matched.
bool StartsWithScheme(std::string_view text);

// Never raises: a pattern the matcher refuses does not match. `position` is
// 1-based, as the matcher gives it.
bool RegexFind(std::string_view pattern, bool ignoreCase, std::string_view text, int32_t& position,
               int32_t& length);
bool RegexMatches(std::string_view pattern, bool ignoreCase, std::string_view text);

// A space becomes "+", ASCII letters, digits, "-" and "_" stay, every other
// byte (each byte of a multi-byte character too) becomes "%" and two
// upper-case hexadecimal digits.
std::string URLEscape(std::string_view text);
// "%" and two hexadecimal digits become one byte, "+" a space. Raises
// EURLUnescapeError on a bad or unfinished escape.
std::string URLUnescape(std::string_view text);
// The same for the path of a link, where "+" is itself: browsers never read
// it as a space there.
std::string URLPathUnescape(std::string_view text);

// Why a path of that mode (from stat) is refused where a regular file is
// needed: "通常のファイルではありません: " and what it is (a folder, a FIFO, ...).
std::string NotRegularFileReason(mode_t mode);

// False when the file does not exist or reading it fails; raises EInOutError
// when it exists but cannot be opened, or is no regular file (a folder, a
// FIFO, a device or a socket, found without waiting on it and never read).
// The file is opened for reading only, so read-only pages load. `identity`,
// when given, receives the identity of the file as it was opened (the
// default identity when it cannot be told).
bool LoadFileText(const std::string& fileName, std::string& text,
                  TFileIdentity* identity = nullptr);
// Writes exactly the bytes of `text`, replacing a regular file in one step
// (a temporary file beside it, flushed, then renamed over it, permission
// bits and owner kept), so a failure never leaves a truncated file; stale
// temporaries of earlier saves of the file are removed. A file with several
// hard links, or whose owner the temporary could not be given, is written
// in place instead, so that its links and owner stay. A device (also at
// the end of a symbolic link) is written to as it is, never replaced, and so
// is what a symbolic link of the proc file system stands for (/dev/stdout
// leads to /proc/self/fd/1), appended to; a folder, a FIFO or a socket is
// refused. Raises EInOutError, also when the
// file or its folder has no write permission bit at all, even for an
// administrator. Returns the identity of the file written, taken before the
// rename, so that a later change by someone else is not mistaken for it
// (the default identity for a device or a link of the proc file system).
TFileIdentity SaveFileText(const std::string& fileName, std::string_view text);

// The lines of a text ending at CR LF, CR or LF; a break at the very end
// adds no empty line.
std::vector<std::string> TextLines(std::string_view text);

// Index of the first entry equal to `text` byte for byte, -1 when none.
int32_t IndexOfExact(const std::vector<std::string>& list, std::string_view text);

// The first `count` bytes, never ending inside a multi-byte character, with
// "..." appended when anything was cut.
std::string TruncateText(std::string_view text, int32_t count);

}  // namespace tarvel
