// The program's settings items and where their INI file lives: the folder
// named by TARVEL_HOME when it is set, else $XDG_CONFIG_HOME/tarvel (by
// default ~/.config/tarvel), holding tarvel.ini.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "defs/DataNode.h"
#include "defs/RegMng.h"

namespace tarvel {

// How the program reads and writes an item.
enum TSettingKind : uint8_t {
  skString = 0,
  skBool = 1,
  skInteger = 2,
};

struct TSettingItem {
  const char* Name;
  const char* Section;
  const char* Ident;
  const char* DefaultValue;  // empty for an item without default
  TSettingKind Kind;
};

// The 18 items in the main window's order.
std::span<const TSettingItem> ProgramSettingItems();

// The settings folder, created (with its parents) when missing. A folder
// that cannot be created is not reported here: reads then give the defaults
// and the first write raises EInOutError.
std::string SettingsFolder();
// tarvel.ini in the settings folder.
std::string IniFilePath();

// A settings file as read once, at start.
struct TSettingsFile {
  std::string Text;  // empty when missing or unreadable
  // The errno when the file is there but could not be read (no regular
  // file, no permission), 0 otherwise; such a file must not be replaced.
  int ReadError = 0;
  std::string Reason;  // why it could not be read, in words
  // Read, but holding bytes no settings file has (NUL, invalid UTF-8).
  bool Damaged = false;
};

// Reads `path` whole, without waiting on a FIFO or a device: only a regular
// file is read.
TSettingsFile ReadSettingsFile(const std::string& path);

// A manager of INI type on `iniFileName` holding the program's items, which
// reports misuse through `onError`.
std::unique_ptr<TRegManager> CreateRegManager(TRegErrorHandler onError,
                                              std::string iniFileName = IniFilePath());

// Takes the INI values that the checks read into Settings\current of the
// settings tree: the four extension lists, the end-tag report switch and
// the reported names (stored "p;dt;", kept one per line).
void LoadSettingsTree(TRegManager& manager, TDataNode& dataTree);
// Writes them back from Settings\current; the names reported, one a line
// in the tree, are stored each followed by ";".
void SaveSettingsTree(TRegManager& manager, const TDataNode& dataTree);

}  // namespace tarvel
