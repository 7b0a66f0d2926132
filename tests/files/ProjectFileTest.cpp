#include "files/ProjectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CheckerTestSupport.h"
#include "TestSupport.h"
#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/HHtmlFile.h"
#include "files/Suppression.h"

namespace tarvel {
namespace {

TEST(ProjectFileTest, GlobsMatchWithinAndAcrossSegments) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"other.html", "other.html", true},
      {"other.html", "d/other.html", false},
      {"*.html", "a.html", true},
      {"*.html", "d/a.html", false},  // "*" stays within a segment
      {"*.HTML", "a.html", false},    // letter case counts
      {"d/*", "d/a.html", true},
      {"?.html", "a.html", true},
      {"?.html", "ab.html", false},
      {"a?c", "a/c", false},  // "?" is no "/"
      {"**/*.html", "a.html", true},
      {"**/*.html", "d/e/a.html", true},
      {"docs/**/*.html", "docs/a.html", true},
      {"docs/**/*.html", "docs/x/y/a.html", true},
      {"docs/**/*.html", "other/docs/a.html", false},
      {"docs/**/b/*.html", "docs/b/x/b/a.html", true},
      {"**", "d/e/a.html", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlobMatches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

// Patterns that make naive backtracking try every split still end: each
// star keeps one place to retry from.
TEST(ProjectFileTest, ManyStarsOnALongPathDoNotBacktrackWithoutEnd) {
  const std::string longSegment(20000, 'a');
  EXPECT_FALSE(GlobMatches("*a*a*a*a*a*a*a*a*a*a*b", longSegment));
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "a/";
  deep += "a";
  EXPECT_FALSE(GlobMatches("**/**/**/**/**/**/**/**/b", deep));
  EXPECT_TRUE(GlobMatches("**/**/**/**/a/**/a", deep));
}

class ProjectFilesTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = site_.Path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
  }
  std::string Folder(const std::string& name) { return site_.Path() + "/" + name; }
  TestFolder site_;
};

TEST_F(ProjectFilesTest, ThePagesFolderOrTheNearestParentWithAFileHolds) {
  Write(".tarvel.ini",
        "[Ignore]\nother.html = 2641\ndocs/**/*.html=undefined-element, 2701\n; a comment\n");
  Write("sub/.tarvel.ini", "[ignore]\nx.html=lt-in-text\n");
  std::filesystem::create_directories(Folder("docs/a/b"));
  std::filesystem::create_directories(Folder("sub/deep"));
  TProjectFiles projects;

  const TProjectFile* top = projects.For(Folder("docs/a/b/"));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->FileName(), Folder(".tarvel.ini"));
  EXPECT_EQ(top->IgnoredFor(Folder("docs/a/b/p.html")),
            (std::vector<std::string_view>{"undefined-element", "2701"}));
  EXPECT_EQ(top->IgnoredFor(Folder("other.html")), std::vector<std::string_view>{"2641"});
  EXPECT_TRUE(top->IgnoredFor(Folder("docs/a/b/p.htm")).empty());
  EXPECT_TRUE(top->IgnoredFor("/elsewhere/other.html").empty());
  EXPECT_EQ(projects.For(Folder("")), top);

  const TProjectFile* sub = projects.For(Folder("sub/deep/"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->FileName(), Folder("sub/.tarvel.ini"));
  // Patterns are relative to the file's own folder.
  EXPECT_TRUE(sub->IgnoredFor(Folder("sub/deep/x.html")).empty());
  EXPECT_EQ(sub->IgnoredFor(Folder("sub/x.html")), std::vector<std::string_view>{"lt-in-text"});
  EXPECT_TRUE(projects.Problems().empty());
}

// The switch of the file holds for its pages over the settings, either way.
TEST_F(ProjectFilesTest, StrictSwitchesTheStrictCheckForItsPages) {
  Write("on/.tarvel.ini", "[CheckOptions]\nStrict=1\n");
  Write("off/.tarvel.ini", "[CheckOptions]\nStrict=0\n");
  Write("plain/.tarvel.ini", "[ignore]\n");
  const std::string page = kStrictDocTypeLine + "<title>t</title><p><img src=\"a.png\"></p>\n";
  const std::unique_ptr<TDataNode> strictTree = InitSettingsTree();
  strictTree->SetText(TextResourceCheckers());
  strictTree->WriteBool(SettingTreePath(TSettingId::ChkStrict), true);
  const struct {
    std::string folder;
    const TDataNode* settings;
    bool strict;
  } cases[] = {
      {"on", &CheckerDataTree(), true},   {"off", strictTree.get(), false},
      {"plain", strictTree.get(), true},  {"plain", &CheckerDataTree(), false},
      {"none", strictTree.get(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    Write(c.folder + "/index.html", page);
    TSuppression suppression;
    THTMLFile file(Folder(c.folder + "/index.html"), *c.settings);
    file.Suppression = &suppression;
    EXPECT_EQ(file.StrictMode(), c.strict);
    file.Check();
    EXPECT_EQ(file.Errors()->Count() > 0 && file.Errors()->Codes(0) == 2651, c.strict);
  }
}

TEST_F(ProjectFilesTest, NonePresentGivesNone) {
  TProjectFiles projects;
  EXPECT_EQ(projects.For(Folder("")), nullptr);
  EXPECT_TRUE(projects.Problems().empty());
}

TEST_F(ProjectFilesTest, AFileThatCannotBeUsedIsToldAndHoldsNothing) {
  Write("names/.tarvel.ini", "[ignore]\na.html=lt-in-text,no-such-key\n");
  std::filesystem::create_directories(Folder("folder/.tarvel.ini"));
  TProjectFiles projects;
  EXPECT_EQ(projects.For(Folder("names/")), nullptr);
  EXPECT_EQ(projects.For(Folder("folder/")), nullptr);
  const std::vector<std::string> problems = projects.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_TRUE(problems[0].starts_with(Folder("names/.tarvel.ini: "))) << problems[0];
  EXPECT_NE(problems[0].find("no-such-key"), std::string::npos);
  EXPECT_TRUE(problems[1].starts_with(Folder("folder/.tarvel.ini: "))) << problems[1];
}

}  // namespace
}  // namespace tarvel
