// The texts of the desktop program's boxes: their captions and the
// questions the main window asks.
#pragma once

#include <string_view>

namespace tarvel::AppText {

inline constexpr std::string_view ErrorCaption = "エラー";
inline constexpr std::string_view ConfirmCaption = "確認";
inline constexpr std::string_view CloseQuestion =
    "編集中または未保存のファイルがありますが、\r\nこのまま終了してもよろしいですか？";

}  // namespace tarvel::AppText
