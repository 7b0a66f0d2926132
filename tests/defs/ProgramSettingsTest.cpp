#include "defs/ProgramSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "CheckerTestSupport.h"
#include "files/CheckRecords.h"
#include "TestSupport.h"
#include "defs/TextResources.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  void SetUp() override { folder_ = temp_.Path(); }

  std::string folder_;
};

TEST_F(ProgramSettingsTest, TheFolderComesFromTheEnvironmentAndIsCreated) {
  // TARVEL_HOME is used as it stands when it has text, while an empty one counts as not set.
  // XDG_CONFIG_HOME gets "/tarvel" added, but the value "relative" is passed over and HOME with
  // "/.config/tarvel" is taken. The last row uses home2 because the third row has already made the
  // folder under home.
  const struct {
    std::optional<std::string> tarvelHome, configHome, home;
    std::string expected;
  } cases[] = {
      {folder_ + "/t/a", folder_ + "/xdg", folder_ + "/home", folder_ + "/t/a"},
      {"", folder_ + "/xdg", folder_ + "/home", folder_ + "/xdg/tarvel"},
      {std::nullopt, "relative", folder_ + "/home", folder_ + "/home/.config/tarvel"},
      {std::nullopt, std::nullopt, folder_ + "/home2", folder_ + "/home2/.config/tarvel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The three guards last until the end of the pass, so both lookups and the folder check below
    // see the same environment.
    const ScopedEnvironment tarvelHome("TARVEL_HOME", c.tarvelHome);
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
    const ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(SettingsFolder(), c.expected);
    // Nothing in the test makes this folder, so it must come from the SettingsFolder call above.
    // In the first row both "t" and "t/a" have to be made.
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    EXPECT_EQ(IniFilePath(), c.expected + "/tarvel.ini");
  }
}

TEST_F(ProgramSettingsTest, ItemsInTheWindowsOrder) {
  const std::vector<std::string> expected = {
      "TarvVersion", "FormMaximized",  "FormPosX",    "FormPosY",       "FormHeight",
      "FormWidth",   "ExtHTML",        "ExtText",     "ExtImage",       "ExtExclude",
      "H4EndTag",    "H4EndTagRep",    "ChkLinks",    "ChkSkip",        "ChkRec",
      "MaxRecCount", "AutoChkOpen",    "DirHistry",   "CheckHtml5",     "ChkStrict",
      "SiteRoots",   "SiteIndexFiles", "ListColumns", "ListSortColumn", "ListSortOrder",
      "ListFilter",  "HideNotices",    "FindHistory", "ReplaceHistory"};
  std::vector<std::string> names;
  for (const TSettingItem& item : ProgramSettingItems()) names.push_back(item.Name);
  EXPECT_EQ(names, expected);

  const ScopedEnvironment tarvelHome("TARVEL_HOME", folder_);
  const auto manager = CreateRegManager({});
  ASSERT_EQ(manager->RegItems.Count(), static_cast<int32_t>(expected.size()));
  for (const std::string& name : expected) {
    const TRegItem* item = manager->RegItems.Find(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->Name, name) << "names must not shadow each other";
  }
}

// The start-up reads on a first run, then the first run's writes and one
// setting changed: the text the other program parts rely on.
TEST_F(ProgramSettingsTest, ReadsDefaultsAndWritesTheKnownLayout) {
  const ScopedEnvironment tarvelHome("TARVEL_HOME", folder_ + "/conf");
  std::vector<std::string> messages;
  // The callback holds messages by reference, so the vector is declared first and outlives the
  // manager.
  const auto manager =
      CreateRegManager([&messages](const std::string& message) { messages.push_back(message); });
  EXPECT_EQ(manager->IniFileName, folder_ + "/conf/tarvel.ini");

  EXPECT_FALSE(manager->Filer("FormMaximized").ReadBool());
  EXPECT_EQ(manager->Filer("FormPosX").ReadInteger(), 0);
  EXPECT_EQ(manager->Filer("ExtHTML").ReadString(), "htm;html;shtml");
  EXPECT_EQ(manager->Filer("ExtText").ReadString(), "txt;text;css;cgi;js");
  EXPECT_EQ(manager->Filer("ExtImage").ReadString(), "jpg;jpeg;png;gif");
  EXPECT_EQ(manager->Filer("ExtExclude").ReadString(), "bak");
  EXPECT_FALSE(manager->Filer("H4EndTag").ReadBool());
  EXPECT_EQ(manager->Filer("H4EndTagRep").ReadString(), "");
  EXPECT_TRUE(manager->Filer("ChkLinks").ReadBool());
  EXPECT_TRUE(manager->Filer("ChkSkip").ReadBool());
  EXPECT_TRUE(manager->Filer("ChkRec").ReadBool());
  EXPECT_EQ(manager->Filer("MaxRecCount").ReadInteger(), 1000);
  EXPECT_TRUE(manager->Filer("AutoChkOpen").ReadBool());
  EXPECT_EQ(manager->Filer("DirHistry").ReadString(), "");

  // Idents appear in the order of the writes: the width is written before the height, so W
  // precedes H although FormHeight is registered first. The reads above leave no trace, as
  // settings that were merely read are absent from the file.
  manager->Filer("TarvVersion").WriteString("0.13");
  manager->Filer("FormMaximized").WriteBool(false);
  manager->Filer("FormPosX").WriteInteger(71);
  manager->Filer("FormPosY").WriteInteger(61);
  manager->Filer("FormWidth").WriteInteger(600);
  manager->Filer("FormHeight").WriteInteger(493);
  manager->Filer("ChkLinks").WriteBool(true);
  // Binary mode keeps line ends untranslated, so the comparison is exact to the byte.
  std::ifstream in(manager->IniFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "[Version]\nversion=0.13\n\n"
            "[MainForm]\nMaximized=0\nX=71\nY=61\nW=600\nH=493\n\n"
            "[CheckOptions]\nCheckLinks=1\n");
  EXPECT_TRUE(messages.empty());
}


// A value of the item's kind that is not its default, as the INI file and
// the settings tree hold it.
struct TSample {
  std::string ini, tree;
};
TSample Sample(const TSettingItem& item) {
  switch (item.Kind) {
    case skBool: return SettingBoolDefault(item.Id) ? TSample{"0", "False"} : TSample{"1", "True"};
    case skInteger: return {"-42", "-42"};
    case skNameList: return {"p;li;", "p\r\nli\r\n"};
    default: return {"x;y", "x;y"};
  }
}

// The item as the program reads it, in the INI file's form.
std::string ReadAsIni(TRegManager& manager, const TSettingItem& item) {
  TRegFiler& filer = manager.Filer(item.Name);
  switch (item.Kind) {
    case skBool: return filer.ReadBool() ? "1" : "0";
    case skInteger: return std::to_string(filer.ReadInteger());
    default: return filer.ReadString();
  }
}

void WriteAsIni(TRegManager& manager, const TSettingItem& item, const std::string& value) {
  TRegFiler& filer = manager.Filer(item.Name);
  switch (item.Kind) {
    case skBool: return filer.WriteBool(value == "1");
    case skInteger: return filer.WriteInteger(std::stoi(value));
    default: return filer.WriteString(value);
  }
}

std::unique_ptr<TRegManager> ManagerOn(const std::string& text, std::vector<std::string>& messages,
                                       const std::string& fileName = "/nonexistent/tarvel.ini") {
  auto manager = CreateRegManager(
      [&messages](const std::string& message) { messages.push_back(message); }, fileName);
  manager->KeepInMemory(text);
  manager->HoldWrites = true;
  return manager;
}

TEST_F(ProgramSettingsTest, EveryItemReadsItsDefaultAndWritesThroughTheStoreAndTheTree) {
  size_t index = 0;
  for (const TSettingItem& item : ProgramSettingItems()) {
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(static_cast<size_t>(item.Id), index++);
    std::vector<std::string> messages;
    const auto manager = ManagerOn("", messages);
    const std::string defaultRead =
        item.Kind == skBool      ? (SettingBoolDefault(item.Id) ? "1" : "0")
        : item.Kind == skInteger ? std::to_string(SettingNumber(item.Id, ""))
                                 : item.DefaultValue;
    EXPECT_EQ(ReadAsIni(*manager, item), defaultRead);

    const bool inTree = *item.TreePath != '\0';
    const std::unique_ptr<TDataNode> tree = InitSettingsTree();
    const TSample sample = Sample(item);
    if (inTree) {
      // The built-in default settings agree with the table.
      EXPECT_EQ(tree->ReadValue(SettingTreePath(item.Id, "default")), SettingTreeDefault(item.Id));
      LoadSettingsTree(*manager, *tree);
      EXPECT_EQ(tree->ReadValue(SettingTreePath(item.Id)), SettingTreeDefault(item.Id));
      tree->WriteValue(SettingTreePath(item.Id), sample.tree);
      SaveSettingsTree(*manager, *tree);
    } else {
      WriteAsIni(*manager, item, sample.ini);
    }
    EXPECT_EQ(manager->Storage()->ReadString(item.Section, item.Ident, "(none)"), sample.ini);
    EXPECT_EQ(ReadAsIni(*manager, item), sample.ini);
    if (inTree) {
      const std::unique_ptr<TDataNode> reread = InitSettingsTree();
      LoadSettingsTree(*manager, *reread);
      EXPECT_EQ(reread->ReadValue(SettingTreePath(item.Id)), sample.tree);
    }
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(ProgramSettingsTest, ANumberKeptAsTextFallsBackToItsDefault) {
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {{"250", 250}, {"-3", -3}, {"", 1000}, {"12abc", 1000}, {"99999999999", 1000}};
  for (const auto& c : cases)
    EXPECT_EQ(SettingNumber(TSettingId::MaxRecCount, c.text), c.expected) << c.text;
}

// A file as the program wrote it before: every item reads as it was stored,
// and writing every item back as read leaves the file byte for byte.
TEST_F(ProgramSettingsTest, AnEarlierSettingsFileReadsAndWritesBackUnchanged) {
  const std::string fixture = ReadFileBytes(TARVEL_TEST_DATA_DIR "/defs/data/tarvel-0.13.ini");
  ASSERT_FALSE(fixture.empty());
  const std::string path = folder_ + "/tarvel.ini";
  WriteFileBytes(path, fixture);
  std::vector<std::string> messages;
  const auto manager = ManagerOn(ReadSettingsFile(path).Text, messages, path);

  const std::unique_ptr<TDataNode> tree = InitSettingsTree();
  LoadSettingsTree(*manager, *tree);
  const struct {
    TSettingId id;
    std::string value;
  } treeValues[] = {
      {TSettingId::ExtHTML, "htm;html;"},   {TSettingId::ExtText, "txt;css;"},
      {TSettingId::ExtImage, "png;"},       {TSettingId::ExtExclude, ""},
      {TSettingId::H4EndTag, "True"},       {TSettingId::H4EndTagRep, "p\r\nli\r\n"},
  };
  for (const auto& [id, value] : treeValues)
    EXPECT_EQ(tree->ReadValue(SettingTreePath(id)), value) << SettingItem(id).Name;
  EXPECT_EQ(ReadAsIni(*manager, SettingItem(TSettingId::FormPosY)), "-8");
  EXPECT_EQ(ReadAsIni(*manager, SettingItem(TSettingId::ChkLinks)), "0");
  EXPECT_EQ(MaxRecordCount(manager->Filer("MaxRecCount").ReadString()), 250);

  // Items added since are not in the file: writing them would add them.
  for (const TSettingItem& item : ProgramSettingItems())
    if (*item.TreePath == '\0' && fixture.find(std::string("\n") + item.Ident + "=") != std::string::npos)
      WriteAsIni(*manager, item, ReadAsIni(*manager, item));
  SaveSettingsTree(*manager, *tree);
  manager->UpdateFile();
  // Switches the earlier version did not know stay unwritten at their
  // defaults, so the file reads as it was.
  EXPECT_EQ(ReadFileBytes(path), fixture);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProgramSettingsTest, TheEndTagReportOfTheIniFileReachesTheTreeBuilder) {
  const std::string page = kStrictDocTypeLine + "<p>a<p>b<ul><li>x<li>y</ul>";
  const std::unique_ptr<TDataNode> tree = InitSettingsTree();
  tree->SetText(TextResourceCheckers());
  const auto omissions = [&page, &tree](const std::string& ini) {
    std::vector<std::string> messages;
    LoadSettingsTree(*ManagerOn(ini, messages), *tree);
    const THPageCheck check = CheckPageText(std::make_shared<const std::string>(page), *tree);
    std::vector<std::string> reported;
    for (int32_t i = 0; i < check.Errors->Count(); ++i)
      if (check.Errors->Codes(i) == 3391) reported.push_back(check.Errors->Messages(i));
    return reported;
  };
  const std::string p = "終了タグが省略されています - <p>", li = "終了タグが省略されています - <li>";
  EXPECT_EQ(omissions("[HTML401]\nEndTag=1\nElements=p;li;\n"), (std::vector{p, p, li, li}));
  EXPECT_EQ(omissions("[HTML401]\nEndTag=1\nElements=LI;\n"), (std::vector{li, li}));
  EXPECT_EQ(omissions("[HTML401]\nEndTag=0\nElements=p;li;\n"), std::vector<std::string>{});
  EXPECT_EQ(omissions(""), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvel
