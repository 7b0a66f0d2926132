#include "defs/ProgramSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "parse/TextUtils.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

// clang-format off
constexpr TSettingItem kItems[] = {
    // Name           Section         Ident        DefaultValue           Kind
    {"TarvVersion",   "Version",      "version",   "",                    skString},
    {"FormMaximized", "MainForm",     "Maximized", "",                    skBool},
    {"FormPosX",      "MainForm",     "X",         "",                    skInteger},
    {"FormPosY",      "MainForm",     "Y",         "",                    skInteger},
    {"FormHeight",    "MainForm",     "H",         "",                    skInteger},
    {"FormWidth",     "MainForm",     "W",         "",                    skInteger},
    {"ExtHTML",       "Exts",         "HTML",      "htm;html;shtml",      skString},
    {"ExtText",       "Exts",         "Text",      "txt;text;css;cgi;js", skString},
    {"ExtImage",      "Exts",         "Image",     "jpg;jpeg;png;gif",    skString},
    {"ExtExclude",    "Exts",         "exclude",   "bak",                 skString},
    {"H4EndTag",      "HTML401",      "EndTag",    "0",                   skBool},
    // element names, each followed by ";"
    {"H4EndTagRep",   "HTML401",      "Elements",  "",                    skString},
    {"ChkLinks",      "CheckOptions", "CheckLinks", "1",                  skBool},
    {"ChkSkip",       "CheckOptions", "Skip",      "1",                   skBool},
    {"ChkRec",        "CheckOptions", "Record",    "1",                   skBool},
    // a decimal number kept as a string
    {"MaxRecCount",   "CheckOptions", "Max",       "1000",                skString},
    {"AutoChkOpen",   "CheckOptions", "OpenCheck", "1",                   skBool},
    // the folder history, URL-escaped
    {"DirHistry",     "CheckOptions", "DirHist",   "",                    skString},
};
// clang-format on

// The items kept in Settings\current as they are.
constexpr std::pair<const char*, const char*> kTreeItems[] = {
    {"ExtHTML", "Settings\\current\\Ext\\HTML"},
    {"ExtText", "Settings\\current\\Ext\\Text"},
    {"ExtImage", "Settings\\current\\Ext\\Image"},
    {"ExtExclude", "Settings\\current\\Ext\\Exclude"}};
constexpr const char* kEndTagSwitch = "Settings\\current\\H4EndTag\\Sw";
constexpr const char* kEndTagReport = "Settings\\current\\H4EndTag\\Report";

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
  for (const auto& [item, path] : kTreeItems)
    dataTree.WriteValue(path, manager.Filer(item).ReadString());
  dataTree.WriteBool(kEndTagSwitch, manager.Filer("H4EndTag").ReadBool());
  std::string report;
  for (const char c : manager.Filer("H4EndTagRep").ReadString())
    report += c == ';' ? std::string_view("\r\n") : std::string_view(&c, 1);
  dataTree.WriteValue(kEndTagReport, report);
}

void SaveSettingsTree(TRegManager& manager, const TDataNode& dataTree) {
  for (const auto& [item, path] : kTreeItems)
    manager.Filer(item).WriteString(dataTree.ReadValue(path));
  manager.Filer("H4EndTag").WriteBool(dataTree.ReadBool(kEndTagSwitch));
  std::string report;
  for (const std::string& name : TextLines(dataTree.ReadValue(kEndTagReport)))
    (report += name) += ';';
  manager.Filer("H4EndTagRep").WriteString(report);
}

}  // namespace tarvel
