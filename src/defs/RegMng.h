// The configuration store: named settings items, each with a fixed place (a
// section and an ident) in the INI file and a default, read and written as
// booleans, integers, strings, fonts, string lists and byte streams. The
// program asks for items by name and never spells sections or idents itself.
//
// The calling pattern is always Filer(name) followed directly by one
// operation on the filer it returns. The filer is shared: selecting another
// item redirects it. Each operation reads the file, does its work and, when
// it changed anything, replaces the file before it returns; nothing is kept
// between operations. A manager given the file's text with KeepInMemory
// instead answers every operation from that one copy, and writes change the
// copy and then the file; with HoldWrites set they change only the copy,
// and UpdateFile writes it, so that a hundred items cost one write.
//
// Misuse (an unknown item name, no INI file name, the registry form) is
// reported through the manager's OnError, which the desktop program shows as
// a message box; the operation then goes on as far as it can. A file that
// cannot be written raises EInOutError to the caller; a file that cannot be
// read reads as empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "defs/IniFile.h"

namespace tarvel {

// The registry form exists on Windows only; here every operation of a
// manager of that type reports the misuse and does nothing.
enum TRegType : uint8_t {
  rtReg = 0,
  rtIni = 1,
};

struct TRegItem {
  std::string Name;  // looked up without regard to case
  std::string Section;
  std::string Ident;  // also the stem of the idents of fonts, lists and streams
  std::string DefaultValue;
};

class TRegItems {
 public:
  void Add(TRegItem item) { items_.push_back(std::move(item)); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Raises std::out_of_range for an index outside the collection.
  TRegItem& Items(int32_t index) { return items_.at(static_cast<size_t>(index)); }
  const TRegItem& Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  // The first item of that name without regard to case; nullptr when none.
  const TRegItem* Find(std::string_view name) const;

 private:
  std::vector<TRegItem> items_;
};

// A colour as the settings file spells it: 0x00BBGGRR, or 0x800000nn for the
// system colour number nn.
using TColor = int32_t;

enum TFontStyle : uint8_t {
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeOut = 8,
};

// A font as plain data; the desktop program maps it onto its own font type.
struct TFont {
  std::string Name;
  int32_t Size = 0;  // in points
  TColor Color = 0;
  uint8_t Style = 0;  // the TFontStyle flags, summed
  uint8_t Charset = 0;
};

class TRegManager;

// All operations but ReadRaw and WriteRaw work on the current item. With no
// current item a read gives the empty string, 0 or false, leaves a font as
// it is, gives an empty list and appends nothing to a stream; a write does
// nothing.
class TRegFiler {
 public:
  explicit TRegFiler(TRegManager& manager) : manager_(manager) {}

  std::string ReadRaw(std::string_view section, std::string_view ident,
                      std::string_view defaultValue) const;
  void WriteRaw(std::string_view section, std::string_view ident, std::string_view value) const;

  // Only the default is read by words ("1", "TRUE" or "YES" in any case is
  // true); a stored value is read as an integer, any number but 0 true.
  bool ReadBool() const;
  // Writes "1" or "0".
  void WriteBool(bool value) const;
  // The stored value or the default as a decimal integer; 0 when it is not
  // one (an optional "-" and digits, in the 32-bit range).
  int32_t ReadInteger() const;
  void WriteInteger(int32_t value) const;
  std::string ReadString() const;
  void WriteString(std::string_view value) const;

  // Five idents: Ident + "_FontName", "_FontSize", "_FontColor" (a colour
  // name such as clWindowText where there is one, else "$" and eight
  // hexadecimal digits), "_FontStyle" and "_FontCharset". Reading takes the
  // font's values as defaults; a size or colour that cannot be read keeps
  // the font's, a style or character set that is not a number becomes 0.
  void ReadFont(TFont& font) const;
  void WriteFont(const TFont& font) const;

  // Ident + "_ItemCount" holds the number of lines, Ident + "_Item" + n (from
  // 0) each line. Writing deletes the idents of lines an earlier, longer list
  // left behind, and the count too when the list is empty.
  void ReadStrings(std::vector<std::string>& list) const;
  void WriteStrings(const std::vector<std::string>& list) const;

  // The bytes as upper-case hexadecimal in idents of 64 digits, stored as
  // WriteHexStream does under the current item's section and ident.
  // Reading appends to `stream`.
  void ReadStream(std::string& stream) const;
  void WriteStream(std::string_view bytes) const;

 private:
  friend class TRegManager;

  // The INI file, read; nullptr, after the misuse message, when there is
  // none to use.
  std::shared_ptr<TIniFile> OpenStorage() const;
  void WriteCurrent(std::string_view value) const;

  TRegManager& manager_;
  std::optional<TRegItem> current_;
};

using TRegErrorHandler = std::function<void(const std::string& message)>;

class TRegManager {
 public:
  TRegManager() : filer_(*this) {}
  TRegManager(const TRegManager&) = delete;
  TRegManager& operator=(const TRegManager&) = delete;

  std::string IniFileName;  // the full path of the INI file
  TRegType RegType = rtIni;
  TRegItems RegItems;
  // Shows a misuse message; with none set, the messages are dropped.
  TRegErrorHandler OnError;

  // Makes the item of that name (any case) the filer's current item and
  // returns the filer. A name that no item has is reported, and leaves the
  // filer with no current item.
  TRegFiler& Filer(std::string_view name);

  // Takes `text` as the content of IniFileName, read once: a large file is
  // not read again for every item, and a pipe can be read only once. A
  // `readError` (an errno) says the file could not be read: it is then
  // never replaced, as TIniFile does.
  void KeepInMemory(std::string_view text, int readError = 0);
  // The kept copy, or the file read now; nullptr, after the misuse
  // message, when there is none to use.
  std::shared_ptr<TIniFile> Storage();
  // Called after a write into `ini` of the item `name` (empty for none):
  // writes the file unless the write is held in the kept copy.
  void Written(TIniFile& ini, std::string_view name);
  // Writes the kept copy when it changed. Raises EInOutError; the items
  // written since the last write that succeeded are then UnstoredItems.
  void UpdateFile();
  // The names of the items written but not yet in the file, in the order
  // of their first write.
  const std::vector<std::string>& UnstoredItems() const { return unstored_; }

  // Writes change only the kept copy until UpdateFile.
  bool HoldWrites = false;

 private:
  friend class TRegFiler;

  std::shared_ptr<TIniFile> kept_;  // set by KeepInMemory
  std::vector<std::string> unstored_;

  void ShowError(const std::string& message) const;
  void UpdateFile(TIniFile& ini);

  TRegFiler filer_;
};

// How ReadBool reads a boolean item's default: "1", "TRUE" or "YES" in any
// case is true, anything else false.
bool DefaultValueAsBool(std::string_view defaultValue);

// The stream form, which the editor properties' store shares: `stem` + "_c"
// holds the number of lines, `stem` + "_d" + n (from 0) each line of at most
// 64 upper-case hexadecimal digits, two a byte; idents left over from a
// longer earlier stream are deleted, and "_c" too when there are no bytes.
// The caller writes the file.
void WriteHexStream(TIniFile& ini, std::string_view section, std::string_view stem,
                    std::string_view bytes);
// Appends the bytes read back; a pair of digits that is not hexadecimal
// gives the byte 0, a single digit left at the end of a line is ignored.
void ReadHexStream(const TIniFile& ini, std::string_view section, std::string_view stem,
                   std::string& bytes);

}  // namespace tarvel
