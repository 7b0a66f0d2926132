#include "defs/ProgramSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <filesystem>
#include <system_error>
#include <utility>

#include "parse/TextUtils.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

using enum TSettingId;

// clang-format off
constexpr TSettingItem kItems[] = {
    // Id          Name             Section         Ident         DefaultValue           Kind        TreePath
    {TarvVersion,   "TarvVersion",   "Version",      "version",    "",                    skString,   ""},
    {FormMaximized, "FormMaximized", "MainForm",     "Maximized",  "",                    skBool,     ""},
    {FormPosX,      "FormPosX",      "MainForm",     "X",          "",                    skInteger,  ""},
    {FormPosY,      "FormPosY",      "MainForm",     "Y",          "",                    skInteger,  ""},
    {FormHeight,    "FormHeight",    "MainForm",     "H",          "",                    skInteger,  ""},
    {FormWidth,     "FormWidth",     "MainForm",     "W",          "",                    skInteger,  ""},
    {ExtHTML,       "ExtHTML",       "Exts",         "HTML",       "htm;html;shtml",      skString,   "Ext\\HTML"},
    {ExtText,       "ExtText",       "Exts",         "Text",       "txt;text;css;cgi;js", skString,   "Ext\\Text"},
    {ExtImage,      "ExtImage",      "Exts",         "Image",      "jpg;jpeg;png;gif",    skString,   "Ext\\Image"},
    {ExtExclude,    "ExtExclude",    "Exts",         "exclude",    "bak",                 skString,   "Ext\\Exclude"},
    {H4EndTag,      "H4EndTag",      "HTML401",      "EndTag",     "0",                   skBool,     "H4EndTag\\Sw"},
    {H4EndTagRep,   "H4EndTagRep",   "HTML401",      "Elements",   "",                    skNameList, "H4EndTag\\Report"},
    {ChkLinks,      "ChkLinks",      "CheckOptions", "CheckLinks", "1",                   skBool,     ""},
    {ChkSkip,       "ChkSkip",       "CheckOptions", "Skip",       "1",                   skBool,     ""},
    {ChkRec,        "ChkRec",        "CheckOptions", "Record",     "1",                   skBool,     ""},
    // a decimal number kept as a string: SettingNumber reads it
    {MaxRecCount,   "MaxRecCount",   "CheckOptions", "Max",        "1000",                skString,   ""},
    {AutoChkOpen,   "AutoChkOpen",   "CheckOptions", "OpenCheck",  "1",                   skBool,     ""},
    // the folder history, URL-escaped
    {DirHistry,     "DirHistry",     "CheckOptions", "DirHist",    "",                    skString,   ""},
    // "<!DOCTYPE html>" pages checked by the HTML standard; off, they are unknown HTML
    {CheckHtml5,    "CheckHtml5",    "CheckOptions", "Html5",      "1",                   skBool,     "Html5\\Sw"},
    // the rules of the DTDs that the tables leave out
    {ChkStrict,     "ChkStrict",     "CheckOptions", "Strict",     "0",                   skBool,     "Check\\Strict"},
    // the folders checked as web sites, separated by ";"
    {SiteRoots,     "SiteRoots",     "Site",         "Roots",      "",                    skString,   "Site\\Roots"},
    // empty for the usual ones, index.html and index.htm
    {SiteIndexFiles,"SiteIndexFiles","Site",         "IndexFiles", "",                    skString,   "Site\\IndexFiles"},
    // the file list's column widths, comma-separated; its sort column (-1
    // for the list's own order) and order (0 ascending); the filter
    // (TSiteFilter) and whether it hides level-3 notices
    {ListColumns,   "ListColumns",   "FileList",     "Columns",    "",                    skString,   ""},
    {ListSortColumn, "ListSortColumn", "FileList",   "SortColumn", "-1",                  skInteger,  ""},
    {ListSortOrder, "ListSortOrder", "FileList",     "SortOrder",  "0",                   skInteger,  ""},
    {ListFilter,    "ListFilter",    "FileList",     "Filter",     "0",                   skInteger,  ""},
    {HideNotices,   "HideNotices",   "FileList",     "HideNotices", "0",                  skBool,     ""},
    // the find bar's boxes, most recent first: each entry URL-escaped, then ";"
    {FindHistory,   "FindHistory",   "FindBar",      "Find",       "",                    skString,   ""},
    {ReplaceHistory,"ReplaceHistory","FindBar",      "Replace",    "",                    skString,   ""},
};
// clang-format on
static_assert(std::size(kItems) == static_cast<size_t>(TSettingId::Count));

// The INI file's "p;dt;" as the tree's lines, and back.
std::string NamesAsLines(std::string_view stored) {
  std::string lines;
  for (const char c : stored) lines += c == ';' ? std::string_view("\r\n") : std::string_view(&c, 1);
  return lines;
}

std::string LinesAsNames(const std::string& lines) {
  std::string stored;
  for (const std::string& name : TextLines(lines)) (stored += name) += ';';
  return stored;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid())) home = user->pw_dir;
  }
  return home;
}

// An empty TARVEL_HOME counts as unset, and so does a relative
// XDG_CONFIG_HOME, which the XDG rules call invalid.
std::filesystem::path SettingsPath() {
  const std::string tarvelHome = EnvironmentValue("TARVEL_HOME");
  if (!tarvelHome.empty()) return tarvelHome;
  const std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
  if (!configHome.empty() && configHome.front() == '/')
    return std::filesystem::path(configHome) / "tarvel";
  return std::filesystem::path(HomeFolder()) / ".config" / "tarvel";
}

bool HoldsForeignBytes(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0 || (length == 1 && byte >= 0x80)) return true;
    at += length;
  }
  return false;
}

}  // namespace

std::span<const TSettingItem> ProgramSettingItems() { return kItems; }

const TSettingItem& SettingItem(TSettingId id) { return kItems[static_cast<size_t>(id)]; }

std::string SettingTreePath(TSettingId id, std::string_view branch) {
  return ((std::string("Settings\\") += branch) += '\\') += SettingItem(id).TreePath;
}

std::string SettingTreeDefault(TSettingId id) {
  const TSettingItem& item = SettingItem(id);
  switch (item.Kind) {
    case skBool: return SettingBoolDefault(id) ? "True" : "False";
    case skNameList: return NamesAsLines(item.DefaultValue);
    default: return item.DefaultValue;
  }
}

bool SettingBoolDefault(TSettingId id) {
  return DefaultValueAsBool(SettingItem(id).DefaultValue);
}

int32_t SettingNumber(TSettingId id, std::string_view text) {
  const auto number = [](std::string_view digits) -> std::optional<int32_t> {
    int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
  };
  return number(text).value_or(number(SettingItem(id).DefaultValue).value_or(0));
}

TSettingsFile ReadSettingsFile(const std::string& path) {
  TSettingsFile file;
  try {
    // LoadFileText refuses what is no regular file before opening it, so a
    // FIFO is never waited on.
    std::error_code ignored;
    if (!LoadFileText(path, file.Text) && std::filesystem::exists(path, ignored)) {
      file.ReadError = EIO;
      file.Reason = SystemReason(EIO);
    }
  } catch (const EInOutError& failure) {
    file.Text.clear();
    file.ReadError = failure.ErrorNumber;
    file.Reason = failure.Reason;
  }
  file.Damaged = HoldsForeignBytes(file.Text);
  return file;
}

std::string SettingsFolder() {
  const std::filesystem::path folder = SettingsPath();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder.string();
}

std::string IniFilePath() {
  return (std::filesystem::path(SettingsFolder()) / "tarvel.ini").string();
}

std::unique_ptr<TRegManager> CreateRegManager(TRegErrorHandler onError, std::string iniFileName) {
  auto manager = std::make_unique<TRegManager>();
  manager->RegType = rtIni;
  manager->IniFileName = std::move(iniFileName);
  manager->OnError = std::move(onError);
  for (const TSettingItem& item : kItems)
    manager->RegItems.Add({item.Name, item.Section, item.Ident, item.DefaultValue});
  return manager;
}

void LoadSettingsTree(TRegManager& manager, TDataNode& dataTree) {
  for (const TSettingItem& item : kItems) {
    if (*item.TreePath == '\0') continue;
    const std::string path = SettingTreePath(item.Id);
    TRegFiler& filer = manager.Filer(item.Name);
    switch (item.Kind) {
      case skBool: dataTree.WriteBool(path, filer.ReadBool()); break;
      case skNameList: dataTree.WriteValue(path, NamesAsLines(filer.ReadString())); break;
      default: dataTree.WriteValue(path, filer.ReadString()); break;
    }
  }
}

void SaveSettingsTree(TRegManager& manager, const TDataNode& dataTree) {
  for (const TSettingItem& item : kItems) {
    if (*item.TreePath == '\0') continue;
    const std::string path = SettingTreePath(item.Id);
    TRegFiler& filer = manager.Filer(item.Name);
    switch (item.Kind) {
      case skBool:
        // An unchanged switch is not written, so that a file from before
        // the switch existed keeps its layout.
        if (filer.ReadBool() != dataTree.ReadBool(path)) filer.WriteBool(dataTree.ReadBool(path));
        break;
      case skNameList: filer.WriteString(LinesAsNames(dataTree.ReadValue(path))); break;
      default:
        // Likewise a text that is empty unless set: the site settings.
        if (*item.DefaultValue != '\0' || filer.ReadString() != dataTree.ReadValue(path))
          filer.WriteString(dataTree.ReadValue(path));
        break;
    }
  }
}

THEndTagReport EndTagReportSettings(const TDataNode& dataTree) {
  return {dataTree.ReadBool(SettingTreePath(TSettingId::H4EndTag)),
          dataTree.ReadValue(SettingTreePath(TSettingId::H4EndTagRep))};
}

bool StrictCheckSetting(const TDataNode& dataTree) {
  return dataTree.ReadBool(SettingTreePath(TSettingId::ChkStrict));
}

}  // namespace tarvel
