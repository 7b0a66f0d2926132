#include "defs/ProgramSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace tarvel {
namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  void SetUp() override { folder_ = temp_.Path(); }

  std::string folder_;
};

TEST_F(ProgramSettingsTest, TheFolderComesFromTheEnvironmentAndIsCreated) {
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
    const ScopedEnvironment tarvelHome("TARVEL_HOME", c.tarvelHome);
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
    const ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(SettingsFolder(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    EXPECT_EQ(IniFilePath(), c.expected + "/tarvel.ini");
  }
}

TEST_F(ProgramSettingsTest, EighteenItemsInTheWindowsOrder) {
  const std::vector<std::string> expected = {
      "TarvVersion", "FormMaximized", "FormPosX", "FormPosY",    "FormHeight",  "FormWidth",
      "ExtHTML",     "ExtText",       "ExtImage", "ExtExclude",  "H4EndTag",    "H4EndTagRep",
      "ChkLinks",    "ChkSkip",       "ChkRec",   "MaxRecCount", "AutoChkOpen", "DirHistry"};
  std::vector<std::string> names;
  for (const TSettingItem& item : ProgramSettingItems()) names.push_back(item.Name);
  EXPECT_EQ(names, expected);

  const ScopedEnvironment tarvelHome("TARVEL_HOME", folder_);
  const auto manager = CreateRegManager({});
  ASSERT_EQ(manager->RegItems.Count(), 18);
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

  manager->Filer("TarvVersion").WriteString("0.13");
  manager->Filer("FormMaximized").WriteBool(false);
  manager->Filer("FormPosX").WriteInteger(71);
  manager->Filer("FormPosY").WriteInteger(61);
  manager->Filer("FormWidth").WriteInteger(600);
  manager->Filer("FormHeight").WriteInteger(493);
  manager->Filer("ChkLinks").WriteBool(true);
  std::ifstream in(manager->IniFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "[Version]\nversion=0.13\n\n"
            "[MainForm]\nMaximized=0\nX=71\nY=61\nW=600\nH=493\n\n"
            "[CheckOptions]\nCheckLinks=1\n");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tarvel
