#include "app/TabCaptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel {
namespace {

TEST(TabCaptionsTest, SharedNamesShowTheirLastFolder) {
  EXPECT_EQ(TabCaptions({"/site/index.html", "/site/sub/index.html", "/site/a.txt", "/index.html",
                         "/site/b/a.css"}),
            (std::vector<std::string>{"site/index.html", "sub/index.html", "a.txt", "/index.html",
                                      "a.css"}));
  EXPECT_EQ(TabCaptions({}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvel
