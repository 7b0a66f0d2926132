#include "parse/TextUtils.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "parse/ParseMessages.h"
#include "parse/RegExp.h"
#include "parse/TemporaryFiles.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

bool IsBlank(unsigned char c) { return c <= 0x20; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Whether NormalizeBlanks leaves `text` as it is: its blanks are single
// spaces between other bytes.
bool IsNormalized(std::string_view text) {
  bool afterBlank = true;  // a blank first is one too many
  for (const char c : text) {
    const bool blank = IsBlank(static_cast<unsigned char>(c));
    if (blank && (afterBlank || c != ' ')) return false;
    afterBlank = blank;
  }
  return text.empty() || !afterBlank;
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string ErrnoText(const std::string& what, const std::string& fileName, int error) {
  return what + ": " + fileName + " (" + SystemReason(error) + ")";
}

[[noreturn]] void ThrowInOut(const std::string& what, const std::string& fileName, int error) {
  throw EInOutError(ErrnoText(what, fileName, error), error);
}

[[noreturn]] void ThrowNotRegular(const std::string& what, const std::string& fileName,
                                  mode_t mode) {
  const std::string reason = NotRegularFileReason(mode);
  throw EInOutError(what + ": " + fileName + " (" + reason + ")", S_ISDIR(mode) ? EISDIR : EINVAL,
                    reason);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes `text` to `target` as it is, never replacing it: a device, or
// what a link of the proc file system stands for (/proc/self/fd/1 is the
// file standard output goes to), appended to, so that what the process
// wrote there already stays.
TFileIdentity WriteInPlace(const std::string& fileName, const std::string& target,
                           std::string_view text, bool append) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0));
  if (fd < 0) ThrowInOut("ファイルに書き込めません", fileName, errno);
  bool ok = WriteAll(fd, text);
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ThrowInOut("ファイルに書き込めません", fileName, error);
  return TFileIdentity();
}

// The folder part of `path`, ending in "/"; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether the symbolic link at `path` belongs to the proc file system, whose
// links name open files rather than paths: following one to its path and
// renaming over that would replace a file that another open stands for.
bool IsProcLink(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct statfs fs {};
  return ::statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

struct TSaveTarget {
  std::string path;
  bool procLink = false;  // a link of the proc file system, written through
};

// The file a save must replace: the file a chain of symbolic links ends in,
// so that the links survive the rename. The links are followed one by one
// rather than resolved whole, because the file may not exist yet. The chain
// stops at a link of the proc file system.
TSaveTarget SaveTarget(const std::string& fileName) {
  std::string target = fileName;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {target};
    if (IsProcLink(target)) return {target, true};
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0) ThrowInOut("ファイルに書き込めません", fileName, errno);
    if (static_cast<size_t>(n) == sizeof link)
      ThrowInOut("ファイルに書き込めません", fileName, ENAMETOOLONG);
    std::string next(link, static_cast<size_t>(n));
    // A relative link is relative to the folder holding it.
    const size_t slash = target.rfind('/');
    if (!next.empty() && next.front() != '/' && slash != std::string::npos)
      next.insert(0, target, 0, slash + 1);
    target = std::move(next);
  }
  ThrowInOut("ファイルに書き込めません", fileName, ELOOP);
}

// Whether a save may replace or create files at `path`. An administrator
// passes access() for everything, so the permission bits are checked too: a
// file or folder that nobody may write is refused whoever saves. Sets errno
// when not.
bool MayWrite(const char* path, mode_t mode) {
  if ((mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::access(path, W_OK) == 0;
}

TFileStamp StampOf(const struct stat& st) {
  int64_t time = 0;
  if (__builtin_mul_overflow(static_cast<int64_t>(st.st_mtim.tv_sec), 1000000000, &time) ||
      __builtin_add_overflow(time, static_cast<int64_t>(st.st_mtim.tv_nsec), &time))
    time = 0;
  return {time, static_cast<int64_t>(st.st_size)};
}

TFileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), StampOf(st)};
}

// Creates a new, empty temporary file in the folder of `target`.
int CreateTemporaryBeside(const std::string& target, std::string& tempName) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = FolderOf(target);
  const std::string_view base = slash == std::string::npos
                                    ? std::string_view(target)
                                    : std::string_view(target).substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = folder + TemporaryName(base, ::getpid(), counter++);
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the temporary `fd` the permission bits and owner of `original`.
// False when the owner could not be kept: an ordinary user cannot give a
// file away, nor to a group they are not in.
bool TakeOverAttributes(int fd, const struct stat& original) {
  if (::fchmod(fd, original.st_mode & 07777) != 0) return false;
  if (original.st_uid == ::geteuid() && original.st_gid == ::getegid()) return true;
  return ::fchown(fd, original.st_uid, original.st_gid) == 0;
}

// Flushes and closes `fd`, whose bytes were written when `written` is true;
// `stat` then describes the file. False with `error` set when any step, the
// write before included, failed; the descriptor is closed either way.
bool FinishWrite(int fd, bool written, struct stat& stat, int& error) {
  bool ok = written && ::fsync(fd) == 0 && ::fstat(fd, &stat) == 0;
  error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok;
}

// Writes `text` into the file `target` itself, for a file a rename would
// change more than its content: the other names of a hard link would keep
// the old text, and an owner the saving user cannot give the new file would
// be lost. The price is the guarantee of the rename: a crash or a failing
// disk in the middle of the write leaves the file partly written. So
// everything that can fail is tried first: the room for the new size is
// reserved before the first byte is written (where the file system can), so
// a full disk leaves the file as it was, and the file is flushed before the
// save counts as done.
TFileIdentity RewriteInPlace(const std::string& fileName, const std::string& target,
                             std::string_view text) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowInOut("ファイルに書き込めません", fileName, errno);
  const auto size = static_cast<off_t>(text.size());
  bool ok = true;
  if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0)
    ok = errno == EOPNOTSUPP || errno == ENOSYS;  // no reservation on this file system
  ok = ok && WriteAll(fd, text) && ::ftruncate(fd, size) == 0;
  struct stat written {};
  int error = 0;
  if (!FinishWrite(fd, ok, written, error)) ThrowInOut("ファイルに書き込めません", fileName, error);
  return IdentityOf(written);
}

}  // namespace

std::string StripQuotes(std::string text) {
  // Nearly every value is one line, where the line rules come down to the
  // two ends; the matcher is needed only for values with line breaks.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) {
    RegexReplaceFirst("^[\\x22\\x27]", false, "", text);
    RegexReplaceFirst("[\\x22\\x27]$", false, "", text);
    return text;
  }
  if (!text.empty() && IsQuote(text.front())) text.erase(0, 1);
  if (!text.empty() && IsQuote(text.back())) text.pop_back();
  return text;
}

std::string CollapseBlanks(std::string text) {
  size_t out = 0;
  bool inRun = false;
  for (const char c : text) {  // in place: `out` never passes the byte read
    const bool blank = IsBlank(static_cast<unsigned char>(c));
    if (!blank || !inRun) text[out++] = blank ? ' ' : c;
    inRun = blank;
  }
  text.resize(out);
  return text;
}

std::string NormalizeBlanks(std::string text) {
  text = CollapseBlanks(std::move(text));
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  text.resize(end);
  text.erase(0, begin);
  return text;
}

std::string AttributeValueText(std::string_view token) {
  std::string_view inner = token;
  if (!inner.empty() && IsQuote(inner.front())) inner.remove_prefix(1);
  if (!inner.empty() && IsQuote(inner.back())) inner.remove_suffix(1);
  // Nearly every value is written so already. Line breaks are blanks other
  // than a space, so such a value is one line, whose quotes are its ends.
  if (IsNormalized(inner)) return std::string(inner);
  if (kLineBreaks.FindIn(token) != std::string_view::npos)
    return NormalizeBlanks(StripQuotes(std::string(token)));
  token = inner;
  std::string value;
  value.reserve(token.size());
  bool blankPending = false;  // a run of blanks after some text
  for (const char c : token) {
    if (IsBlank(static_cast<unsigned char>(c))) {
      blankPending = !value.empty();
      continue;
    }
    if (blankPending) value += ' ';
    blankPending = false;
    value += c;
  }
  return value;
}

bool StartsWithScheme(std::string_view text) {
  static constexpr TByteSet kSchemeChars(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
  const size_t end = kSchemeChars.FindOutside(text);
  return end != 0 && end != std::string_view::npos && text[end] == ':';
}

bool RegexFind(std::string_view pattern, bool ignoreCase, std::string_view text, int32_t& position,
               int32_t& length) {
  try {
    const RegexHit hit = RegexFindFirst(pattern, ignoreCase, text);
    position = hit.position;
    length = hit.length;
    return hit.position > 0;
  } catch (const ERegexError&) {
    position = length = 0;
    return false;
  }
}

bool RegexMatches(std::string_view pattern, bool ignoreCase, std::string_view text) {
  int32_t position = 0, length = 0;
  return RegexFind(pattern, ignoreCase, text, position, length);
}

std::string URLEscape(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
               (c >= 'a' && c <= 'z')) {
      out += ch;
    } else {
      // Bytes of a multi-byte character are all 0x80 or above, so each of
      // them is escaped here and a character is never half kept.
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

namespace {

// "%" and two hexadecimal digits become one byte; "+" becomes a space when
// `plusIsSpace`.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  int pending = -1;  // the first digit of an escape, -1 outside one
  bool inEscape = false;
  for (const char ch : text) {
    if (!inEscape) {
      if (ch == '%')
        inEscape = true;
      else
        out += plusIsSpace && ch == '+' ? ' ' : ch;
      continue;
    }
    const auto c = static_cast<unsigned char>(ch);
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    if (digit < 0) throw EURLUnescapeError();
    if (pending < 0) {
      pending = digit;
    } else {
      out += static_cast<char>(pending * 16 + digit);
      pending = -1;
      inEscape = false;
    }
  }
  if (inEscape) throw EURLUnescapeError();
  return out;
}

}  // namespace

std::string URLUnescape(std::string_view text) { return PercentDecode(text, true); }

std::string URLPathUnescape(std::string_view text) { return PercentDecode(text, false); }

std::string LowerAsciiText(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), LowerAscii);
  return lower;
}

std::string NotRegularFileReason(mode_t mode) {
  const std::string_view kind = S_ISDIR(mode)    ? ParseText::KindFolder
                                : S_ISFIFO(mode) ? ParseText::KindFifo
                                : S_ISCHR(mode)  ? ParseText::KindCharDevice
                                : S_ISBLK(mode)  ? ParseText::KindBlockDevice
                                : S_ISSOCK(mode) ? ParseText::KindSocket
                                                 : ParseText::KindOther;
  return std::string(ParseText::NotRegularFile).append(kind);
}

TFileStamp FileStamp(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 ? StampOf(st) : TFileStamp();
}

TFileIdentity FileIdentity(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 ? IdentityOf(st) : TFileIdentity();
}

bool LoadFileText(const std::string& fileName, std::string& text, TFileIdentity* identity) {
  text.clear();
  // Opening a FIFO would wait for a writer, and a terminal would become the
  // process's own: what was opened is looked at before anything is read.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return false;
    struct stat st {};
    if (error == ENXIO && ::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      ThrowNotRegular("ファイルを開けません", fileName, st.st_mode);  // a socket
    ThrowInOut("ファイルを開けません", fileName, error);
  }
  // Closed also when no text can be made as large as the file claims.
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } const closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowInOut("ファイルを開けません", fileName, errno);
  if (!S_ISREG(st.st_mode)) ThrowNotRegular("ファイルを開けません", fileName, st.st_mode);
  if (identity != nullptr) *identity = IdentityOf(st);
  // The file is read straight into the text up to the size it had when
  // opened, with no further read to find its end: on a site of small pages
  // that read is a fifth of the calls. A file that tells no size (some
  // pseudo-files do) is read until the end.
  const auto size = static_cast<size_t>(st.st_size);
  text.resize(size > 0 ? size : 1 << 16);
  size_t used = 0;
  bool ok = true;
  while (size == 0 || used < size) {
    if (used == text.size()) text.resize(2 * used);
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    used += static_cast<size_t>(n);
  }
  text.resize(ok ? used : 0);
  return ok;
}

TFileIdentity SaveFileText(const std::string& fileName, std::string_view text) {
  const auto [target, procLink] = SaveTarget(fileName);
  if (procLink) return WriteInPlace(fileName, target, text, true);
  struct stat original;
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists && (S_ISCHR(original.st_mode) || S_ISBLK(original.st_mode)))
    return WriteInPlace(fileName, target, text, false);
  if (exists && !S_ISREG(original.st_mode))
    ThrowNotRegular("ファイルに書き込めません", fileName, original.st_mode);
  // Replacing by rename would go round a read-only file's protection.
  if (exists && !MayWrite(target.c_str(), original.st_mode))
    ThrowInOut("ファイルに書き込めません", fileName, errno);
  if (exists && original.st_nlink > 1) return RewriteInPlace(fileName, target, text);
  // The rename needs the folder; a missing one is left to fail below.
  const std::string folder = FolderOf(target);
  const char* folderPath = folder.empty() ? "." : folder.c_str();
  struct stat folderStat;
  if (::stat(folderPath, &folderStat) == 0 && !MayWrite(folderPath, folderStat.st_mode))
    ThrowInOut("ファイルに書き込めません", fileName, errno);

  std::string tempName;
  const int fd = CreateTemporaryBeside(target, tempName);
  if (fd < 0) ThrowInOut("ファイルに書き込めません", fileName, errno);
  if (exists && !TakeOverAttributes(fd, original)) {
    ::close(fd);
    ::unlink(tempName.c_str());
    return RewriteInPlace(fileName, target, text);
  }
  struct stat written {};
  int error = 0;
  bool ok = FinishWrite(fd, WriteAll(fd, text), written, error);
  if (ok && ::rename(tempName.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(tempName.c_str());
    ThrowInOut("ファイルに書き込めません", fileName, error);
  }
  const size_t slash = target.rfind('/');
  RemoveStaleTemporaries(folder, slash == std::string::npos
                                     ? std::string_view(target)
                                     : std::string_view(target).substr(slash + 1));
  return IdentityOf(written);
}

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = kLineBreaks.FindIn(text);
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

int32_t IndexOfExact(const std::vector<std::string>& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int32_t>(i);
  return -1;
}

std::string TruncateText(std::string_view text, int32_t count) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) >= text.size()) return std::string(text);
  size_t cut = static_cast<size_t>(count);
  // Back up to the lead byte of the character the cut falls in, if any.
  size_t lead = cut;
  while (lead > 0 && cut - lead < 3 && IsContinuationByte(static_cast<unsigned char>(text[lead])))
    --lead;
  if (lead < cut && lead + Utf8SequenceLength(text, lead) > cut) cut = lead;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace tarvel
