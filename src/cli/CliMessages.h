// The texts of the command-line checker: its usage, its argument errors and
// the lines it writes on standard error. The "%s" slots are filled by
// FormatMessage. Every line on standard error starts with kPrefix.
#pragma once

#include <string_view>

namespace tarvel::CliText {

inline constexpr std::string_view kPrefix = "tarvel-check: ";

inline constexpr std::string_view Usage =
    "使い方: tarvel-check [オプション] パス...\n"
    "パス (ファイル、またはサブフォルダごと調べるフォルダ) にあるHTMLファイルの構文と、\n"
    "ファイル間のローカルリンクと#アンカーをチェックします。ページの文字コードは\n"
    "ISO-2022-JP、EUC-JP、Shift_JIS、UTF-8 または 7ビットのテキストです。\n"
    "  --format=text|json      text: 1メッセージ1行、ファイル:行:桁: コード メッセージ\n"
    "                          (既定); json: リストの全ファイルとその結果\n"
    "  --no-links              ローカルリンクとアンカーをチェックしない\n"
    "  --records FILE          変更のないページの結果をチェック記録 FILE から戻し、\n"
    "                          今回の記録を FILE に書き戻す\n"
    "  --report-omitted=NAMES  これらの要素 (p,li,...) の省略された終了タグを報告する\n"
    "  --settings FILE         拡張子リストとチェックオプションをこのINIファイル\n"
    "                          (パイプも可) から読む\n"
    "  --jobs N                N個のスレッドでチェックする (既定: コア数; ページ数と\n"
    "                          コア数の4倍を上限とする)\n"
    "  --version               バージョンを表示して終了する\n"
    "終了コード: 0 エラーなし、1 エラーあり (レベル0～2)、2 引数の誤り、読めない\n"
    "パスやファイル、通常のファイルでない設定ファイルや記録ファイル、記録または\n"
    "結果を書き込めなかったとき。\n";

// Argument errors; the usage follows them.
inline constexpr std::string_view NeedsValue = "%s には値が必要です";
inline constexpr std::string_view UnknownFormat = "未知の形式です: %s";
inline constexpr std::string_view BadJobs = "--jobs には1以上の整数が必要です";
inline constexpr std::string_view UnknownOption = "未知のオプションです: %s";
inline constexpr std::string_view NoPath = "パスが指定されていません";
inline constexpr std::string_view EmptyPath = "空のパスは指定できません";

// After the path: the reason. A settings file not read leaves the defaults.
inline constexpr std::string_view SettingsNotRead = "設定ファイルを読めません (%s)";
inline constexpr std::string_view RecordsRefused = "チェック記録として使えません (%s)";
// A record file that cannot be read is not written either.
inline constexpr std::string_view RecordsNotRead = "チェック記録を読めません (%s)";
inline constexpr std::string_view PathNotRead = "読めません (%s)";
// The slot is the number of seconds waited.
inline constexpr std::string_view PipeSilent = "パイプから%s秒間何も届きません";
inline constexpr std::string_view ReportNotWritten = "結果を標準出力に書き込めません (%s)";

}  // namespace tarvel::CliText
