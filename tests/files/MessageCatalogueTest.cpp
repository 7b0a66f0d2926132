#include "files/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tarvel {
namespace {

// Lower-case letters and digits in runs joined by single hyphens. Written out
// rather than with std::regex, which the sanitizer build's -O1 warns about.
bool IsKebabCase(std::string_view key) {
  bool afterHyphen = true;
  for (const char c : key) {
    if (c == '-') {
      if (afterHyphen) return false;
      afterHyphen = true;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      afterHyphen = false;
    } else {
      return false;
    }
  }
  return !afterHyphen;
}

TEST(MessageCatalogueTest, KebabCaseCheckItself) {
  for (const std::string_view good : {"a", "lt-in-text", "x1-2b"})
    EXPECT_TRUE(IsKebabCase(good)) << good;
  for (const std::string_view bad : {"", "-a", "a-", "a--b", "A", "a_b", "a b"})
    EXPECT_FALSE(IsKebabCase(bad)) << bad;
}

TEST(MessageCatalogueTest, EveryRowHasAUniqueWellFormedKey) {
  std::set<std::string_view> keys;
  std::set<std::pair<int32_t, std::string_view>> codeKeys;
  int32_t previousCode = 0;
  for (const TMessageDef* def : MessageCatalogue()) {
    SCOPED_TRACE(def->code);
    EXPECT_TRUE(IsKebabCase(def->key)) << def->key;
    EXPECT_TRUE(keys.insert(def->key).second) << def->key;
    EXPECT_TRUE(codeKeys.insert({def->code, def->key}).second) << def->key;
    EXPECT_FALSE(def->text.empty());
    EXPECT_LE(previousCode, def->code);
    previousCode = def->code;
    EXPECT_EQ(MessageByKey(def->key), def);
    EXPECT_EQ(MessageCatalogue()[MessageIndex(*def)], def);
  }
  EXPECT_EQ(MessageByKey("no-such-message"), nullptr);
  constexpr TMessageDef kOther{1001, "not-listed", "x"};
  EXPECT_EQ(MessageIndex(kOther), -1);
}

TEST(MessageCatalogueTest, VerdictsAndBrokenLinksAreFlaggedOnTheirRows) {
  std::set<int32_t> verdicts, broken;
  for (const TMessageDef* def : MessageCatalogue()) {
    if (def->verdict) verdicts.insert(def->code);
    if (def->brokenLink) broken.insert(def->code);
  }
  EXPECT_EQ(verdicts, (std::set<int32_t>{911, 3124, 3125, 3129, 3151, 3152}));
  EXPECT_EQ(broken, (std::set<int32_t>{2701, 2711}));
}

}  // namespace
}  // namespace tarvel
