#include "files/SiteRoots.h"

#include <gtest/gtest.h>

#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"

namespace tarvel {
namespace {

// The settings give roots separated by ";" (a comma stays in a folder's
// name) and index pages separated by ";" or ","; the deepest root holding a
// page is its site.
TEST(SiteRootsTest, SettingsGiveRootsAndThePagesFindTheDeepest) {
  const std::unique_ptr<TDataNode> tree = InitSettingsTree();
  tree->WriteValue(SettingTreePath(TSettingId::SiteRoots), "/srv/www; /srv/www/a,b/./x/.. ;;");
  tree->WriteValue(SettingTreePath(TSettingId::SiteIndexFiles), " top.html , index.htm;");
  const TSiteRoots roots = LoadSiteRoots(*tree);
  ASSERT_EQ(roots.Roots().size(), 2u);
  EXPECT_EQ(roots.Roots()[0].Folder, "/srv/www/");
  EXPECT_EQ(roots.Roots()[1].Folder, "/srv/www/a,b/");
  EXPECT_EQ(roots.Roots()[1].IndexFiles, (std::vector<std::string>{"top.html", "index.htm"}));

  EXPECT_EQ(roots.For("/srv/www/a,b/p.html"), &roots.Roots()[1]);
  EXPECT_EQ(roots.For("/srv/www/a/p.html"), &roots.Roots()[0]);
  EXPECT_EQ(roots.For("/srv/wwwx/p.html"), nullptr);
  EXPECT_EQ(LoadSiteRoots(*InitSettingsTree()).Roots().size(), 0u);  // off by default
}

}  // namespace
}  // namespace tarvel
