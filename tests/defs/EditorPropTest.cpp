#include "defs/EditorProp.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvel {
namespace {

TEST(EditorPropTest, DefaultsAreTheDesignValues) {
  const TEditorProp prop;
  EXPECT_EQ(prop.FontSize, 10);
  EXPECT_TRUE(prop.LeftbarVisible);
  EXPECT_EQ(prop.LeftbarShowNumberMode, TShowNumberMode::nmLine);
  EXPECT_TRUE(prop.RulerVisible);
  EXPECT_TRUE(prop.RetMarkVisible);
  EXPECT_FALSE(prop.AutoIndent);
  EXPECT_FALSE(prop.FreeCaret);
  EXPECT_TRUE(prop.KeepCaret);
  EXPECT_TRUE(prop.SelMove);
  EXPECT_FALSE(prop.SoftTab);
  EXPECT_EQ(prop.TabSpaceCount, 8);
  EXPECT_TRUE(prop.WordWrap);
  EXPECT_EQ(prop.WrapByte, 80);
  EXPECT_FALSE(prop.WordBreak);
  EXPECT_EQ(prop.LeadStr, "（［｛「『([{｢");
  EXPECT_EQ(prop.PunctuationStr, "、。，．,.｡､");
  EXPECT_EQ(prop.SelectedBkColor, 0x000080U);
}

TEST(EditorPropTest, BytesRoundTripDefaultsAndChangedValues) {
  EXPECT_EQ(ReadEditorProp(EditorPropBytes(TEditorProp())), TEditorProp());
  TEditorProp prop;
  prop.FontName = "Noto Sans Mono CJK JP";
  prop.FontSize = 30;
  prop.LeftbarShowNumberMode = TShowNumberMode::nmRow;
  prop.TabSpaceCount = -1;  // the dialog passes any number on
  prop.WordWrap = false;
  prop.SelMove = false;
  prop.SelectedColor = 0xFFFFFFFF;
  prop.FollowStr = "";
  prop.LeadStr = std::string("\0\r\n", 3);
  EXPECT_EQ(ReadEditorProp(EditorPropBytes(prop)), prop);
}

TEST(EditorPropTest, DamagedBytesAreRefused) {
  const std::string good = EditorPropBytes(TEditorProp());
  const struct {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty", [] { return std::string(); }},
      {"the former placeholder", [] { return std::string("\x01"); }},
      {"cut short", [&] { return good.substr(0, good.size() - 1); }},
      {"cut in half", [&] { return good.substr(0, good.size() / 2); }},
      {"a byte more", [&] { return good + '\0'; }},
      {"a byte changed",
       [&] {
         std::string b = good;
         b[10] ^= 0x40;
         return b;
       }},
      {"checksum changed",
       [&] {
         std::string b = good;
         b.back() ^= 1;
         return b;
       }},
      {"unknown form",
       [&] {
         std::string b = good;
         b[0] = '\x03';
         return b;
       }},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ReadEditorProp(c.bytes()), E_TEditorProp_Damaged) << c.what;
}

TEST(EditorPropTest, SameWrappingLooksAtTheWrappingOnly) {
  TEditorProp other;
  other.TabSpaceCount = 4;
  other.FontSize = 12;
  EXPECT_TRUE(SameWrapping(TEditorProp(), other));
  other.WrapByte = 72;
  EXPECT_FALSE(SameWrapping(TEditorProp(), other));
}

}  // namespace
}  // namespace tarvel
