// The texts of the files subsystem: the messages of the link check and of a
// page's character code, with their codes, and the status and column texts of the file list and the
// check run. The "%s" slots of a message are filled by FormatMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "parse/HErrors.h"
#include "parse/MessageDef.h"

namespace tarvel {

enum class LinkMsg : int32_t {
  CheckSkipped,  // the linking page has not been analysed
  FileNotListed,
  AnchorOnNonHtml,
  AnchorNotInTarget,
  TargetNotAnalysed,
  AnchorNotInPage,
  CaseOnlyDiffers,  // follows a 2701: a listed file differs only in letter case
  CodeNotDeclared,  // the page was read in another code than it declares
  BytesInNoCode,    // bytes of the page were read as U+FFFD
  Count
};

// Row i is the message with id i.
inline constexpr TMessageDef kLinkMessages[] = {
    {3791, "link-check-skipped", "リンクチェックはスキップされました"},
    {2701, "link-target-missing", "参照先のファイルがリストにありません - \"%s\"", false, true},
    {2716, "anchor-on-non-html", "HTMLでないファイルに対してアンカーが指定されています - \"%s\""},
    {2711, "anchor-missing-in-target", "参照先のページ内にアンカーが見つかりません - \"%s\"", false,
     true},
    {3792, "target-not-analysed", "参照先ページが未解析のためアンカーチェックはスキップされました"},
    {2711, "anchor-missing-in-page", "ページ内にアンカーが見つかりません - \"%s\"", false, true},
    {3702, "link-target-case-differs",
     "大文字と小文字の違いだけのファイルがリストにあります - \"%s\""},
    {2801, "charset-differs-from-declaration",
     "文字コードの宣言 (%s) とファイルの文字コード (%s) が違います"},
    {2801, "charset-bytes-invalid",
     "読み込んだ文字コードでは読めないバイトがあります - 宣言: %s、読み込み: %s"},
};

static_assert(std::size(kLinkMessages) == static_cast<size_t>(LinkMsg::Count),
              "kLinkMessages needs one row per LinkMsg");

constexpr const TMessageDef& LinkMessage(LinkMsg id) {
  return kLinkMessages[static_cast<size_t>(id)];
}

// Adds the message `id`, its slots filled by `args`, over `length` bytes from
// `position`, with no element. Returns whether the link counts as broken.
bool Report(THErrors& errors, LinkMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length);

// Texts of the file list and the check run.
namespace FilesText {
inline constexpr std::string_view KindHTML = "HTML";
inline constexpr std::string_view KindText = "Text";
inline constexpr std::string_view KindImage = "image";
inline constexpr std::string_view BrokenLinks = "リンク切れあり";
// A file that no checked page links to.
inline constexpr std::string_view NotLinked = "リンクされていません";
// The declared code of a page that declares none.
inline constexpr std::string_view NoDeclaration = "なし";
inline constexpr std::string_view LoadingRecords =
    "前回チェックしたHTML文書のリンク情報を読み込み中";
inline constexpr std::string_view AddingFiles = "ファイルを追加中 : %s / %s";
inline constexpr std::string_view FilesAdded = "%s個のファイルを追加（合計%s個）。";
inline constexpr std::string_view RemoveUnsaved = "未保存のファイルですが除外しますか？\r\n%s";
inline constexpr std::string_view FolderOpenFailed = "フォルダを開けませんでした。";
inline constexpr std::string_view WritingRecords =
    "終了処理中 - 今回チェックしたHTML文書のリンク情報を記録しています";
// The record file is named before it; the slot is the reason.
inline constexpr std::string_view RecordsNotWritten = "チェック記録を書き込めません (%s)";
// A project file or an option names what is no message; the slot is the name.
inline constexpr std::string_view UnknownMessageName = "メッセージのキーでもコードでもありません: %s";
// Why a baseline file gives no baseline; the slot is the line number.
inline constexpr std::string_view BaselineDamaged = "ベースラインの形式ではありません (%s行目)";
// Why a record file that was read gives no records.
inline constexpr std::string_view NoRecordForm = "チェック記録の形式ではありません";
inline constexpr std::string_view StartingChecker = "構文チェッカ起動中";
inline constexpr std::string_view SyntaxChecking = "構文チェック中";
inline constexpr std::string_view SyntaxCheckingFile = "構文チェック中 : %s";
inline constexpr std::string_view LinkChecking = "リンクチェック中";
inline constexpr std::string_view LinkCheckingFile = "リンクチェック中 : %s";
inline constexpr std::string_view UpdatingMessages = "エラー一覧を更新中 : %s";
inline constexpr std::string_view SyntaxInterrupted = "構文チェックは中断されました";
inline constexpr std::string_view LinkInterrupted = "リンクチェックは中断されました";
inline constexpr std::string_view CheckFinished = "チェック終了";
// The summary after a run of the list: HTML pages, then the pages with
// errors, with warnings only and with broken links, and the messages
// suppressed.
inline constexpr std::string_view CheckFinishedSummary = "チェック終了 - %s";
inline constexpr std::string_view SiteSummary =
    "HTML %s ページ: エラー %s ページ, 警告 %s ページ, リンク切れ %s ページ, 抑制 %s";
inline constexpr std::string_view ProgressTitle = "Tarvel";
// The progress window's button, and its counter once the button is pressed.
inline constexpr std::string_view CancelCaption = "中断";
inline constexpr std::string_view Cancelling = "中断処理中";
// The caption of the box that tells why a run could not go on.
inline constexpr std::string_view RunFailedCaption = "エラー";
}  // namespace FilesText

}  // namespace tarvel
