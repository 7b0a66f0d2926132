// The editor property set: the template every source editor takes its
// appearance and behaviour from, as the settings dialog edits it, with the
// program's design values as defaults. Kept in the INI file as bytes
// (EditorPropBytes), read back with ReadEditorProp.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvel {

// Stored bytes that are short, damaged or of an unknown form.
class E_TEditorProp_Damaged : public std::runtime_error {
 public:
  E_TEditorProp_Damaged()
      : std::runtime_error("エディタの設定が壊れているため、初期設定に戻しました") {}
};

// How the left bar numbers lines: every row shown, or only line breaks.
enum class TShowNumberMode : uint8_t { nmRow = 0, nmLine = 1 };

// Colours as 0xRRGGBB.
struct TEditorProp {
  // Font
  std::string FontName = "IPAGothic";
  int32_t FontSize = 10;  // points; 13 pixels high on a 96 dpi screen
  // Left bar (line numbers)
  bool LeftbarVisible = true;
  TShowNumberMode LeftbarShowNumberMode = TShowNumberMode::nmLine;
  int32_t LeftbarColumn = 4;
  uint32_t LeftbarColor = 0x000000;    // black
  uint32_t LeftbarBkColor = 0xC0C0C0;  // silver
  bool LeftbarEdge = true;
  // Ruler
  bool RulerVisible = true;
  int32_t RulerGaugeRange = 10;
  // Marks
  bool RetMarkVisible = true;
  bool EofMarkVisible = true;
  uint32_t MarkColor = 0x808080;  // grey
  // Selection
  uint32_t SelectedColor = 0xFFFFFF;    // white
  uint32_t SelectedBkColor = 0x000080;  // navy
  // Caret
  bool AutoIndent = false;
  bool TabIndent = false;
  bool BackSpaceUnIndent = false;
  bool FreeCaret = false;
  bool FreeRow = false;
  bool KeepCaret = true;
  bool InTab = false;
  bool LockScroll = true;
  bool NextLine = true;
  bool SelMove = true;
  bool SoftTab = false;
  int32_t TabSpaceCount = 8;
  // Wrapping
  bool WordWrap = true;
  int32_t WrapByte = 80;
  bool FollowRetMark = true;
  bool FollowPunctuation = true;
  bool Leading = true;
  bool WordBreak = false;
  std::string FollowStr = "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ";
  std::string LeadStr = "（［｛「『([{｢";
  std::string PunctuationStr = "、。，．,.｡､";
  // View
  int32_t MarginLeft = 2;
  int32_t MarginTop = 2;

  bool operator==(const TEditorProp&) const = default;
};

// Whether `a` and `b` wrap lines alike; a change of wrapping clears an
// editor's undo history.
bool SameWrapping(const TEditorProp& a, const TEditorProp& b);

// The set as bytes: a form number, every property in a fixed order and a
// checksum over them.
std::string EditorPropBytes(const TEditorProp& prop);
// The set stored by EditorPropBytes; raises E_TEditorProp_Damaged for bytes
// it did not write.
TEditorProp ReadEditorProp(std::string_view bytes);

}  // namespace tarvel
