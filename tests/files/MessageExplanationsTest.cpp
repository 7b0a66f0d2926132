#include "files/MessageExplanations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "defs/TextResources.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

TEST(MessageExplanationsTest, EveryRowIsExplainedWithAFixAndAnExample) {
  EXPECT_TRUE(ParseExplanations(TextResourceExplanations()).problems.empty());
  for (const TMessageDef* def : MessageCatalogue()) {
    SCOPED_TRACE(def->key);
    const TMessageExplanation* entry = ExplanationOf(def->key);
    ASSERT_NE(entry, nullptr) << "data/message-explanations.txt has no [" << def->key << "]";
    for (const std::string* field : {&entry->meaning, &entry->why, &entry->causes, &entry->fix,
                                     &entry->before, &entry->after})
      EXPECT_FALSE(field->empty());
    EXPECT_NE(entry->before, entry->after);
    if (!entry->firstCause.empty()) {
      EXPECT_NE(MessageByKey(entry->firstCause), nullptr) << entry->firstCause;
    }
  }
}

TEST(MessageExplanationsTest, ExplainsNoKeyTwiceNorOneTheCatalogueLacks) {
  std::set<std::string> keys;
  for (const TMessageExplanation& entry : MessageExplanations()) {
    EXPECT_TRUE(keys.insert(entry.key).second) << entry.key;
    EXPECT_NE(MessageByKey(entry.key), nullptr) << entry.key;
  }
}

TEST(MessageExplanationsTest, ReadsBlocksExampleLinesAndTellsWhatItCannotRead) {
  const TExplanationsText text = ParseExplanations(
      "# comment\r\n"
      "stray: before any block\n"
      "[a-key]\n"
      "meaning: M\n"
      "before: <p>\n"
      "before:   <b>x</b>\n"
      "colour: red\n"
      "no colon\n"
      "\n"
      "[b]\n"
      "first: a-key");
  ASSERT_EQ(text.explanations.size(), 2u);
  EXPECT_EQ(text.explanations[0].key, "a-key");
  EXPECT_EQ(text.explanations[0].meaning, "M");
  EXPECT_EQ(text.explanations[0].before, "<p>\n<b>x</b>");
  EXPECT_EQ(text.explanations[1].firstCause, "a-key");
  EXPECT_EQ(text.problems, (std::vector<std::string>{"line 2: stray: before any block",
                                                     "line 7: colour: red",
                                                     "line 8: no colon"}));
}

TEST(MessageExplanationsTest, MessagesAreNamedByKeyOrCode) {
  const struct {
    const char* name;
    std::vector<std::string_view> keys;
  } cases[] = {
      {"end-tag-missing", {"end-tag-missing"}},
      {"1212", {"end-tag-missing"}},
      {"2711", {"anchor-missing-in-target", "anchor-missing-in-page"}},
      {"911", {"not-html"}},
      {"0911", {"not-html"}},
      {"12x", {}},
      {"-1212", {}},
      {"", {}},
      {"99999999999", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> keys;
    for (const TMessageDef* def : MessagesNamed(c.name)) keys.push_back(def->key);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(MessageExplanationsTest, TextHasTheHeadTheSectionsAndTheFirstCause) {
  const std::string text = ExplanationText(*MessageByKey("end-tag-misplaced"));
  EXPECT_TRUE(text.starts_with("1211 end-tag-misplaced (レベル1: 構文の誤り)\n"
                               "対応する終了タグを正しい位置に確認できません : <%s>\n"))
      << text;
  for (const char* title : {"\n意味\n  ", "\nなぜ問題か\n", "\nよくある原因\n", "\n直し方\n",
                            "\n修正前\n  <p><b><i>", "\n修正後\n",
                            "\n先に確かめる原因\n  1302 start-tag-missing: "})
    EXPECT_NE(text.find(title), std::string::npos) << title;
}

}  // namespace
}  // namespace tarvel
