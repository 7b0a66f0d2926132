// The texts of the desktop program's own windows: captions of the standard
// boxes, the questions the main window asks, and the titles and filters of
// the dialogs. Status texts of the file list and the check run are the
// core's (files/FilesMessages.h).
#pragma once

#include <string_view>

namespace tarvel::AppText {

// The standard boxes.
inline constexpr std::string_view ErrorCaption = "エラー";
inline constexpr std::string_view ConfirmCaption = "確認";
// The fourth button of the question before removing an unsaved file.
inline constexpr std::string_view AllButton = "すべて";
inline constexpr std::string_view CloseQuestion =
    "編集中または未保存のファイルがありますが、\r\nこのまま終了してもよろしいですか？";

// The file list's dialogs.
inline constexpr std::string_view AddFolderTitle = "リストに追加するフォルダを選択してください";
inline constexpr std::string_view AddFilesTitle = "リストに追加するファイルを選択してください";
inline constexpr std::string_view AllFilesFilter = "すべてのファイル(*.*)";

// The source editor tabs. The path follows OpenFailed and the core's reason
// the path, each on a line of its own; the core's reason follows SaveFailed.
inline constexpr std::string_view TooManySources = "一度に編集できるファイル数は64です";
inline constexpr std::string_view OpenFailed = "ファイルを開くことができません :\r\n";
inline constexpr std::string_view SaveFailed = "ファイルの保存に失敗しました";
// Before a save that writes characters as others; the slots: the file's
// path, the line, the character, what is written, the code, the count.
inline constexpr std::string_view SaveChangesCharacters =
    "%s\r\nの %s 行目の「%s」は「%s」として保存されます（%s には半角カタカナがありません。"
    "このような文字は全部で %s 個です）。\r\nこのまま保存しますか？";
// Files changed on disk by another program since they were read; "%s" is
// the file's full path.
inline constexpr std::string_view ChangedOnDisk =
    "%s\r\nは他のプログラムによって変更されました。\r\n"
    "ファイルを読み込み直しますか？（いいえ: 編集中のテキストを残します）";
inline constexpr std::string_view ReloadLosesChanges =
    "%s\r\nの編集中の変更は失われます。\r\n読み込み直してもよろしいですか？";
inline constexpr std::string_view VanishedFromDisk =
    "%s\r\nはディスクから削除されました。\r\n編集中のテキストはそのまま残ります。";
inline constexpr std::string_view SaveOverChanged =
    "%s\r\nは読み込んだ後に他のプログラムによって変更されています。\r\n"
    "上書き保存してもよろしいですか？";
inline constexpr std::string_view SaveOverVanished =
    "%s\r\nは読み込んだ後にディスクから削除されています。\r\n"
    "保存してファイルを作り直しますか？";
inline constexpr std::string_view ReloadFailed = "ファイルを読み込み直せませんでした :\r\n";
// The next start after texts were kept for recovery; "%s" is the list of
// their pages, one a line.
inline constexpr std::string_view RestoreQuestion =
    "前回、保存されずに終了したファイルの内容が残っています。%s\r\n\r\n復元しますか？"
    "（いいえ: 残っている内容を破棄します）";
// The find bar and going to a line; "%s" is a number.
inline constexpr std::string_view FindLabel = "検索:";
inline constexpr std::string_view ReplaceLabel = "置換:";
inline constexpr std::string_view MatchCaseBox = "大文字と小文字を区別(&C)";
inline constexpr std::string_view WholeWordBox = "単語単位(&O)";
inline constexpr std::string_view ReplaceButton = "置換";
inline constexpr std::string_view ReplaceAllButton = "すべて置換";
inline constexpr std::string_view InSelectionBox = "選択範囲内(&I)";
inline constexpr std::string_view CloseFindTip = "閉じる (Esc)";
inline constexpr std::string_view FindNextTip = "次を検索 (F3)";
inline constexpr std::string_view FindPreviousTip = "前を検索 (Shift+F3)";
inline constexpr std::string_view NotFound = "見つかりません";
inline constexpr std::string_view WrappedToStart = "先頭から検索しました";
inline constexpr std::string_view WrappedToEnd = "末尾から検索しました";
inline constexpr std::string_view Replaced = "%s 箇所を置換しました";
inline constexpr std::string_view GoToLineCaption = "指定行へ移動";
inline constexpr std::string_view GoToLineLabel = "行と桁 (例: 12 行 5 桁):";
inline constexpr std::string_view GoToLineButton = "%s 行目へ移動(&G)";
// The status bar beside the caret's place of a source with unsaved changes.
inline constexpr std::string_view Modified = "変更あり";
inline constexpr std::string_view NoMoreMessages = "これ以上メッセージはありません";
// Where a message stands: line, then column. The status bar shows the
// caret's place so too.
inline constexpr std::string_view MessagePlace = "%s 行 %s 桁";
// A message in the list under the editor: its text, then its key.
inline constexpr std::string_view MessageWithKey = "%s [%s]";
// The head of a message's explanation: code, key, level and what the level
// means; then the line of the start tag an end-tag message is about.
inline constexpr std::string_view ExplanationHead = "コード %s ・ キー %s ・ レベル%s (%s)";
inline constexpr std::string_view StartTagLine = "開始タグ: %s 行";
// The list of every message, and its search field's hint.
inline constexpr std::string_view MessageListCaption = "メッセージの一覧";
inline constexpr std::string_view MessageSearchHint = "コード、キー、テキスト、説明で検索";
// The problems window: its caption, the filters' first entries, the number
// shown of all, and saving the report ("%s" the file, then the reason).
inline constexpr std::string_view ProblemsCaption = "問題の一覧";
inline constexpr std::string_view AllKeys = "すべてのメッセージ";
inline constexpr std::string_view AllFolders = "すべてのフォルダ";
inline constexpr std::string_view ProblemsCount = "%s 件 / 全 %s 件";
inline constexpr std::string_view SaveReport = "報告を保存";
inline constexpr std::string_view SaveReportTitle = "報告を保存";
inline constexpr std::string_view ReportFilter = "HTML (*.html);;CSV (*.csv)";
inline constexpr std::string_view ReportNotSaved = "報告を保存できませんでした :\r\n%s\r\n%s";

// The settings file and the record file. The slots: what the system said
// (the file and why), then the items that were not stored.
inline constexpr std::string_view SettingsNotRead =
    "設定ファイルを読み込めません。この起動では既定の設定を使います。\r\n%s";
inline constexpr std::string_view SettingsDamaged =
    "設定ファイルが壊れています。読み取れた設定だけを使います。\r\n%s";
inline constexpr std::string_view SettingsNotStored =
    "設定を保存できませんでした。設定はこの起動の間は有効です。\r\n%s\r\n保存できなかった項目: %s";
inline constexpr std::string_view RecordsNotRead =
    "チェック記録を読み込めません。この起動では記録を使わず、記録ファイルには書き込みません。\r\n%s (%s)";
inline constexpr std::string_view RecordsDamaged =
    "チェック記録が壊れています。この起動では記録を使わず、終了時に書き直します。\r\n%s (%s)";

// The settings dialog. A "\r\n" breaks a label's line.
inline constexpr std::string_view SettingsCaption = "設定";
inline constexpr std::string_view RestoreDefaults = "初期設定に戻す(&D)";
inline constexpr std::string_view CancelButton = "キャンセル";
inline constexpr std::string_view GeneralTab = "全般(&A)";
inline constexpr std::string_view FileKindsTab = "ファイルの種類(&F)";
inline constexpr std::string_view SyntaxTab = "構文チェック(&C)";
inline constexpr std::string_view EditorTab = "エディタ動作(&E)";
inline constexpr std::string_view SiteTab = "サイト(&K)";
inline constexpr std::string_view SiteRootsGroup =
    "Webサイトとしてチェックするフォルダ (\"/\" で始まるリンクとフォルダへのリンクを調べる)";
inline constexpr std::string_view SiteAdd = "追加(&D)";
inline constexpr std::string_view SiteDelete = "削除(&R)";
inline constexpr std::string_view IndexFilesLabel = "インデックスページ (;区切り)";
inline constexpr std::string_view CheckerGroup = "チェッカ動作";
inline constexpr std::string_view MaxRecCountLabel = "記録するファイル数の上限";
inline constexpr std::string_view ExtensionNote = "拡張子の設定変更は、再起動後に有効となります。";
inline constexpr std::string_view EndTagGroup = "HTML4.01";
inline constexpr std::string_view FontGroup = "編集フォント";
// The tooltip of a setting the editor cannot follow.
inline constexpr std::string_view NotHonoured =
    "このエディタでは効果がありません（設定の値はそのまま保存されます）";
inline constexpr std::string_view DisplayGroup = "表示";
inline constexpr std::string_view CaretGroup = "カーソルの動作";
inline constexpr std::string_view WrapGroup = "折り返し処理";
inline constexpr std::string_view WrapWarning =
    "折り返し処理の設定を変更すると、\r\nやり直しの履歴が消去されます";
inline constexpr std::string_view TabWidthLabel = "タブの文字数";
inline constexpr std::string_view WrapByteLabel = "文字数";
inline constexpr std::string_view FollowStrLabel = "行頭禁則文字";
inline constexpr std::string_view LeadStrLabel = "行末禁則文字";
inline constexpr std::string_view PunctuationStrLabel = "句読点";

// The page details dialog.
inline constexpr std::string_view PageDetailsCaption = "ページの詳細情報";
inline constexpr std::string_view StructureTab = "構造";
inline constexpr std::string_view AttributeNameColumn = "属性名";
inline constexpr std::string_view ValueColumn = "値";
inline constexpr std::string_view AncestorsLabel = "祖先要素";
inline constexpr std::string_view SiblingsLabel = "兄弟要素";
inline constexpr std::string_view DescendantsLabel = "子孫要素";

}  // namespace tarvel::AppText
