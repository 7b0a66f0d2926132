// The program's settings items and where their INI file lives: the folder
// named by TARVEL_HOME when it is set, else $XDG_CONFIG_HOME/tarvel (by
// default ~/.config/tarvel), holding tarvel.ini.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "defs/DataNode.h"
#include "defs/RegMng.h"
#include "parse/HTMLParser.h"

namespace tarvel {

// How the program reads and writes an item, and how the settings tree
// holds it.
enum TSettingKind : uint8_t {
  skString = 0,    // the same text in the INI file and the tree
  skBool = 1,      // "1"/"0" in the INI file, "True"/"False" in the tree
  skInteger = 2,   // decimal
  skNameList = 3,  // "p;dt;" in the INI file, one name a line (CR LF) in the tree
};

// Every item of the INI file, in the main window's order; the enumerator
// indexes ProgramSettingItems().
enum class TSettingId : uint8_t {
  TarvVersion,
  FormMaximized,
  FormPosX,
  FormPosY,
  FormHeight,
  FormWidth,
  ExtHTML,
  ExtText,
  ExtImage,
  ExtExclude,
  H4EndTag,
  H4EndTagRep,
  ChkLinks,
  ChkSkip,
  ChkRec,
  MaxRecCount,
  AutoChkOpen,
  DirHistry,
  CheckHtml5,
  ChkStrict,
  SiteRoots,
  SiteIndexFiles,
  ListColumns,
  ListSortColumn,
  ListSortOrder,
  ListFilter,
  HideNotices,
  FindHistory,
  ReplaceHistory,
  Count,
};

struct TSettingItem {
  TSettingId Id;
  const char* Name;  // the name the configuration store is asked by
  const char* Section;
  const char* Ident;
  const char* DefaultValue;  // as the INI file holds it; empty for an item without default
  TSettingKind Kind;
  // Below Settings\current and Settings\default; empty for an item the
  // settings tree does not hold.
  const char* TreePath;
};

// The items in the main window's order: the 18 of the first versions, the
// check switches and the site roots added since, then the site view's.
std::span<const TSettingItem> ProgramSettingItems();
const TSettingItem& SettingItem(TSettingId id);
// The item's place in the branch "current" or "default" of the settings
// tree, e.g. Settings\current\H4EndTag\Sw.
std::string SettingTreePath(TSettingId id, std::string_view branch = "current");
// The default in the tree's form ("False" for a boolean "0").
std::string SettingTreeDefault(TSettingId id);
// A boolean item's default, read by words as the configuration store does.
bool SettingBoolDefault(TSettingId id);
// A number kept as text (MaxRecCount): `text` when it is a decimal number,
// else the item's default.
int32_t SettingNumber(TSettingId id, std::string_view text);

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

// Takes the INI value of every item with a tree path into Settings\current
// of the settings tree, in the tree's form of its kind.
void LoadSettingsTree(TRegManager& manager, TDataNode& dataTree);
// Writes them back from Settings\current in the INI file's form.
void SaveSettingsTree(TRegManager& manager, const TDataNode& dataTree);

// The end-tag report that Settings\current holds, for the tree builder.
THEndTagReport EndTagReportSettings(const TDataNode& dataTree);
// Whether Settings\current asks for the strict check.
bool StrictCheckSetting(const TDataNode& dataTree);

}  // namespace tarvel
