#include "parse/HErrors.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestMessageRows.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

std::vector<int32_t> Codes(const THErrors& errors) {
  std::vector<int32_t> codes;
  for (int32_t i = 0; i < errors.Count(); ++i) codes.push_back(errors.Codes(i));
  return codes;
}

TEST(HErrorsTest, KeepsPositionOrderAndArrivalOrderForEqualPositions) {
  THErrors errors;
  errors.Add(TestRow(1), "first", 50, 1, nullptr);
  errors.Add(TestRow(2), "second", 10, 1, nullptr);
  errors.Add(TestRow(3), "third", 50, 1, nullptr);
  errors.Add(TestRow(4), "fourth", 10, 1, nullptr);
  EXPECT_EQ(Codes(errors), (std::vector<int32_t>{2, 4, 1, 3}));

  errors.Add(TestRow(5), "zero", 0, 0, nullptr);
  errors.Add(TestRow(6), "zero again", 0, 0, nullptr);
  EXPECT_EQ(Codes(errors), (std::vector<int32_t>{5, 6, 2, 4, 1, 3}));
  EXPECT_EQ(errors.Messages(1), "zero again");
  EXPECT_EQ(errors.Positions(2), 10);
}

TEST(HErrorsTest, HoldsAllFieldsOfAnEntry) {
  THErrors errors;
  const auto* element = reinterpret_cast<const THElement*>(&errors);  // only compared
  errors.Add(TestRow(2412), "text", 7, 3, element);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors.Messages(0), "text");
  EXPECT_EQ(errors.Codes(0), 2412);
  EXPECT_EQ(errors.Positions(0), 7);
  EXPECT_EQ(errors.Lengths(0), 3);
  EXPECT_EQ(errors.Elements(0), element);
}

TEST(HErrorsTest, DropsEverythingPastTheCapButTheVerdicts) {
  THErrors errors;
  const TMessageDef& notice = TestRow(3000);
  for (int32_t i = 0; i < THErrors::kMaxCount; ++i) errors.Add(notice, "m", 100 + i, 1, nullptr);
  errors.Add(TestRow(1001), "earlier and more serious", 0, 1, nullptr);
  errors.Add(TestRow(2701), "a link", 0, 0, nullptr);
  EXPECT_EQ(errors.Count(), THErrors::kMaxCount);
  EXPECT_EQ(errors.Positions(0), 100);
  EXPECT_TRUE(errors.IsFull());

  for (const std::string_view key :
       {"not-html", "no-doctype", "check-skipped", "unknown-html", "checked-as", "unknown-xhtml"}) {
    const TMessageDef& verdict = *MessageByKey(key);
    EXPECT_TRUE(errors.Accepts(verdict)) << key;
    errors.Add(verdict, "verdict", verdict.code == 3129 ? 150 : 0, 0, nullptr);
  }
  EXPECT_FALSE(errors.Accepts(*MessageByKey("unknown-doctype")));  // an ordinary message
  ASSERT_EQ(errors.Count(), THErrors::kMaxCount + 6);
  const std::vector<int32_t> codes = Codes(errors);
  EXPECT_EQ(std::vector<int32_t>(codes.begin(), codes.begin() + 5),
            (std::vector<int32_t>{911, 3151, 3124, 3152, 3125}));
  EXPECT_EQ(codes[5 + 51], 3129);  // after the message at 150
  EXPECT_EQ(errors.LowestLevel(), 0);
}

TEST(HErrorsTest, LevelIsTheThousands) {
  EXPECT_EQ(MessageLevel(911), 0);
  EXPECT_EQ(MessageLevel(1001), 1);
  EXPECT_EQ(MessageLevel(2999), 2);
  EXPECT_EQ(MessageLevel(3402), 3);

  THErrors errors;
  EXPECT_EQ(errors.LowestLevel(), 9);
  errors.Add(TestRow(3129), "notice", 0, 0, nullptr);
  errors.Add(TestRow(2601), "error", 5, 1, nullptr);
  EXPECT_EQ(errors.LowestLevel(), 2);
}

}  // namespace
}  // namespace tarvel
