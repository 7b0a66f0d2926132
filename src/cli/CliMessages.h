// The texts of the command-line checker: its usage, its argument errors and
// the lines it writes on standard error. The "%s" slots are filled by
// FormatMessage. Every line on standard error starts with kPrefix.
#pragma once

#include <string_view>

namespace tarvel::CliText {

inline constexpr std::string_view kPrefix = "tarvel-check: ";

// The usage: UsageHead, the list of output formats, UsageTail.
inline constexpr std::string_view UsageHead =
    "使い方: tarvel-check [オプション] パス...\n"
    "       tarvel-check --list-messages [--format=json] [--output FILE]\n"
    "       tarvel-check --explain KEY|CODE\n"
    "パス (ファイル、またはサブフォルダごと調べるフォルダ) にあるHTMLファイルの構文と、\n"
    "ファイル間のローカルリンクと#アンカーをチェックします。ページの文字コードは\n"
    "ISO-2022-JP、EUC-JP、Shift_JIS、UTF-8 または 7ビットのテキストです。\n"
    "  --format=NAME           結果の形式 (既定: text):\n";
inline constexpr std::string_view UsageTail =
    "  --output FILE           結果を標準出力でなく FILE に書く (一時ファイルに書き終えて\n"
    "                          から置き換える)\n"
    "  --list-messages         全メッセージのコード、キー、レベル、テキストを表示する\n"
    "                          (--format=json ならJSON、ほかの形式ではテキスト)\n"
    "  --explain KEY|CODE      メッセージの意味、原因、直し方を例とともに表示する\n"
    "  --fail-level=LEVEL      終了コード1とする重大度: error (既定; レベル0～2)、\n"
    "                          warning (レベル3の警告も)、notice (すべてのメッセージ)\n"
    "  --max-warnings N        警告が N 件を超えたら終了コード1とする\n"
    "  --no-links              ローカルリンクとアンカーをチェックしない\n"
    "  --strict                DTDの規則をすべてチェックする (W3Cの検証サービスに\n"
    "                          通すページに)\n"
    "  --records FILE          変更のないページの結果をチェック記録 FILE から戻し、\n"
    "                          今回の記録を FILE に書き戻す\n"
    "  --site-root DIR         DIR 以下をWebサイトとしてチェックする (複数可): \"/\" で\n"
    "                          始まるリンクは DIR から、フォルダへのリンクはその\n"
    "                          インデックスページへのリンクとして調べる\n"
    "  --index-files LIST      フォルダのインデックスページ (既定: index.html;index.htm)\n"
    "  --orphans               どのページからもリンクされていないファイルを最後に挙げる\n"
    "                          (インデックスページは除く)\n"
    "  --report-omitted=NAMES  これらの要素 (p,li,...) の省略された終了タグを報告する\n"
    "  --settings FILE         拡張子リストとチェックオプションをこのINIファイル\n"
    "                          (パイプも可) から読む\n"
    "  --ignore KEY|CODE       このキーまたはコードのメッセージを報告しない (複数可)\n"
    "  --baseline FILE         ベースライン FILE にない指摘だけを報告する\n"
    "  --write-baseline FILE   今回の指摘すべてをベースライン FILE に書く\n"
    "  --jobs N                N個のスレッドでチェックする (既定: コア数; ページ数と\n"
    "                          コア数の4倍を上限とする)\n"
    "  --version               バージョンを表示して終了する\n"
    "重大度: レベル0～2は error。レベル3のうち、ページ全体についての判定 (DOCTYPE宣言が\n"
    "ありません、\"...\"としてチェックしました、チェックはスキップされました など) は\n"
    "notice (gnu と sarif では note、checkstyle では info)、ほかは warning。\n"
    "終了コード: 0 失敗レベル以上のメッセージなし、1 あり (既定ではレベル0～2;\n"
    "リンク切れはレベル2) または警告が --max-warnings を超えた、2 引数の誤り、読めない\n"
    "パスやファイル、通常のファイルでない設定ファイルや記録ファイル、記録または\n"
    "結果を書き込めなかったとき。\n"
    "チェックのたびに標準エラーに集計 (ページ数、レベル別のメッセージ数、リンク切れ、\n"
    "抑制した数、時間) を出します。標準エラーが端末なら進行状況も表示します。\n";

// Argument errors; the usage follows them.
inline constexpr std::string_view NeedsValue = "%s には値が必要です";
inline constexpr std::string_view UnknownFormat = "未知の形式です: %s";
inline constexpr std::string_view BadJobs = "--jobs には1以上の整数が必要です";
inline constexpr std::string_view BadFailLevel =
    "--fail-level には error、warning、notice のどれかを指定してください: %s";
inline constexpr std::string_view BadMaxWarnings = "--max-warnings には0以上の整数が必要です";
inline constexpr std::string_view UnknownMessage = "未知のメッセージです: %s";
// The heading of the text report's list of files no page links to; the
// slot is their count.
inline constexpr std::string_view OrphansHeading = "リンクされていないファイル: %s個";
inline constexpr std::string_view UnknownOption = "未知のオプションです: %s";
inline constexpr std::string_view NoPath = "パスが指定されていません";
inline constexpr std::string_view EmptyPath = "空のパスは指定できません";

// After the path: the reason. A settings file not read leaves the defaults.
inline constexpr std::string_view SettingsNotRead = "設定ファイルを読めません (%s)";
inline constexpr std::string_view RecordsRefused = "チェック記録として使えません (%s)";
// A record file that cannot be read is not written either.
inline constexpr std::string_view RecordsNotRead = "チェック記録を読めません (%s)";
inline constexpr std::string_view BaselineNotRead = "ベースラインを読めません (%s)";
inline constexpr std::string_view BaselineNotWritten = "ベースラインを書き込めません (%s)";
inline constexpr std::string_view PathNotRead = "読めません (%s)";
// The slot is the number of seconds waited.
inline constexpr std::string_view PipeSilent = "パイプから%s秒間何も届きません";
inline constexpr std::string_view ReportNotWritten = "結果を標準出力に書き込めません (%s)";
// After the --output file's path: the reason.
inline constexpr std::string_view OutputNotWritten = "結果を書き込めません (%s)";

// The summary after a run: pages, messages, the four levels' counts, broken
// links, messages suppressed and the seconds taken.
inline constexpr std::string_view Summary =
    "ページ: %s、メッセージ: %s (レベル0: %s、レベル1: %s、レベル2: %s、レベル3: %s)、"
    "リンク切れ: %s、抑制: %s、時間: %s秒";

}  // namespace tarvel::CliText
