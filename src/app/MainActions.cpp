#include "app/MainActions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <initializer_list>
#include <iterator>

namespace tarvel {
namespace {

using enum TActionId;
using R = TEnableRule;

// category, caption, hint and shortcut as the user sees them.
constexpr TActionEntry kEntries[] = {
    {AddFolder, "ActionAddFolder", "リスト", "リストにフォルダを追加(&A)", "リストにフォルダを追加",
     "Ctrl+O", false, R::ListTab, ":/icons/add-folder.svg"},
    {AddFiles, "ActionAddFiles", "リスト", "リストにファイルを追加(&B)", "リストにファイルを追加",
     "", false, R::ListTab, ":/icons/add-files.svg"},
    {RemoveFiles, "ActionRemoveFiles", "リスト", "リストから除外(&R)", "リストからファイルを除外",
     "", false, R::ListTabSelection, ":/icons/remove-files.svg"},
    {CheckExecute, "ActionCheckExecute", "チェック", "構文チェック開始(&E)", "構文チェック開始",
     "F9", false, R::ListNotEmpty, ":/icons/check.svg"},
    {ChkLinks, "ActionChkLinks", "チェック", "ローカルリンクチェック(&L)",
     "ローカルリンクチェックを行う", "F10", true, R::Always, ":/icons/check-links.svg"},
    {ChkSkip, "ActionChkSkip", "チェック", "更新ファイルのみチェック(&S)",
     "更新ファイルのみチェック", "F11", true, R::Always, ":/icons/check-skip.svg"},
    {BeginEdit, "ActionBeginEdit", "編集", "ソースを開く(&E)", "ソースを開く", "", false,
     R::ListTabSelection, ":/icons/begin-edit.svg"},
    {EndEdit, "ActionEndEdit", "編集", "ソースを閉じる(&W)", "ソースを閉じる", "Ctrl+W", false,
     R::SourceEditor, ":/icons/end-edit.svg"},
    {EndEditAll, "ActionEndEditAll", "編集", "すべてのソースを閉じる(&Q)", "すべてのソースを閉じる",
     "Ctrl+Q", false, R::SourcesOpen, ":/icons/end-edit-all.svg"},
    {ClearChk, "ActionClearChk", "チェック", "エラー情報をクリア(&C)", "エラー情報をクリア", "F12",
     false, R::ListNotEmpty, ":/icons/clear-check.svg"},
    {Save, "ActionSave", "編集", "上書き保存(&S)", "上書き保存", "Ctrl+S", false, R::SaveTarget,
     ":/icons/save.svg"},
    {SaveAll, "ActionSaveAll", "編集", "すべて上書き保存(&V)", "すべて上書き保存", "", false,
     R::Always, ":/icons/save-all.svg"},
    {EditCut, "ActionEditCut", "編集", "切り取り(&T)", "切り取り", "Ctrl+X", false,
     R::EditorSelection, ":/icons/cut.svg"},
    {EditCopy, "ActionEditCopy", "編集", "コピー(&C)", "コピー", "Ctrl+C", false,
     R::EditorSelection, ":/icons/copy.svg"},
    {EditPaste, "ActionEditPaste", "編集", "貼り付け(&P)", "貼り付け", "Ctrl+V", false,
     R::EditorPaste, ":/icons/paste.svg"},
    {EditUndo, "ActionEditUndo", "編集", "やり直し(&U)", "やり直し", "Ctrl+Z", false, R::EditorUndo,
     ":/icons/undo.svg"},
    {EditRedo, "ActionEditRedo", "編集", "やり直しのやり直し(&R)", "やり直しのやり直し", "Ctrl+Y",
     false, R::EditorRedo, ":/icons/redo.svg"},
    {EditSelectAll, "ActionEditSelectAll", "編集", "すべて選択(&L)", "すべて選択", "Ctrl+A", false,
     R::SourceEditor, ""},
    {Config, "ActionConfig", "設定", "設定(&O)", "設定", "", false, R::Always,
     ":/icons/config.svg"},
    {RecordChk, "ActionRecordChk", "チェック", "チェック情報を記録(&R)", "チェック情報を記録", "",
     true, R::Always, ""},
    {NotSave, "ActionNotSave", "編集", "変更を破棄(&D)", "変更を破棄", "", false, R::Always, ""},
    {ClearRecData, "ActionClearRecData", "チェック", "チェック記録の消去(&D)", "チェック記録の消去",
     "", false, R::Always, ""},
    {Exit, "ActionExit", "", "終了(&X)", "終了", "", false, R::Always, ""},
    {Version, "ActionVersion", "", "バージョン情報(&V)", "バージョン情報", "", false, R::Always,
     ""},
    {Prop, "ActionProp", "チェック", "ページの詳細情報を表示(&P)", "ページの詳細情報を表示",
     "Ctrl+P", false, R::SourceEditorHtml, ":/icons/properties.svg"},
    {Find, "ActionFind", "検索", "検索(&F)", "検索", "Ctrl+F", false, R::SourceEditor, ""},
    {FindNext, "ActionFindNext", "検索", "次を検索(&N)", "次を検索", "F3", false, R::SourceEditor,
     ""},
    {FindPrevious, "ActionFindPrevious", "検索", "前を検索(&P)", "前を検索", "Shift+F3", false,
     R::SourceEditor, ""},
    {Replace, "ActionReplace", "検索", "置換(&R)", "置換", "Ctrl+H", false, R::SourceEditor, ""},
    {GoToLine, "ActionGoToLine", "検索", "指定行へ移動(&G)", "指定行へ移動", "Ctrl+G", false,
     R::SourceEditor, ""},
    {NextMessage, "ActionNextMessage", "検索", "次のメッセージ(&M)", "次のメッセージ", "F8", false,
     R::SourceEditorHtml, ""},
    {PreviousMessage, "ActionPreviousMessage", "検索", "前のメッセージ(&B)", "前のメッセージ",
     "Shift+F8", false, R::SourceEditorHtml, ""},
    {MessageList, "ActionMessageList", "", "メッセージの一覧(&M)", "すべてのメッセージとその説明",
     "", false, R::Always, ""},
    // The file list's filter: one of five, and the notices shown or not.
    {FilterAll, "ActionFilterAll", "表示", "すべてのファイル(&A)", "すべてのファイルを表示", "",
     true, R::Always, ""},
    {FilterProblems, "ActionFilterProblems", "表示", "問題のあるページ(&G)",
     "エラーか警告のあるページだけを表示", "", true, R::Always, ""},
    {FilterErrors, "ActionFilterErrors", "表示", "エラーのあるページ(&K)",
     "エラー (レベル0～2) のあるページだけを表示", "", true, R::Always, ""},
    {FilterBrokenLinks, "ActionFilterBrokenLinks", "表示", "リンク切れのあるページ(&B)",
     "リンク切れのあるページだけを表示", "", true, R::Always, ""},
    {FilterOrphans, "ActionFilterOrphans", "表示", "リンクされていないファイル(&U)",
     "どのページからもリンクされていないファイルだけを表示", "", true, R::Always, ""},
    {HideNotices, "ActionHideNotices", "表示", "レベル3の通知を隠す(&N)",
     "警告と通知 (レベル3) だけのページを問題のあるページに含めない", "", true, R::Always, ""},
    {Problems, "ActionProblems", "チェック", "問題の一覧(&I)",
     "チェックしたすべてのページのメッセージの一覧", "Ctrl+Shift+M", false, R::Always, ""},
};
static_assert(std::size(kEntries) == kActionCount);

// Stands for a separator in the lists of a menu's or the tool bar's entries.
constexpr TActionId kSeparator = static_cast<TActionId>(255);

void AddEntries(QMenu* menu, const TMainActions& actions, std::initializer_list<TActionId> ids) {
  for (const TActionId id : ids) {
    if (id == kSeparator)
      menu->addSeparator();
    else
      menu->addAction(actions.Get(id));
  }
}

}  // namespace

std::span<const TActionEntry> ActionEntries() { return kEntries; }

const TActionEntry& EntryOf(TActionId id) { return kEntries[static_cast<size_t>(id)]; }

bool IsEnabled(TEnableRule rule, const TActionState& s) {
  const bool sourceEditor = s.sourceTabActive && s.pageHasEditor;
  switch (rule) {
    case R::Always: return true;
    case R::ListTab: return s.listTabActive;
    case R::ListTabSelection: return s.listTabActive && s.entrySelected;
    case R::ListNotEmpty: return s.listNotEmpty;
    case R::SourceEditor: return sourceEditor;
    case R::SourcesOpen: return s.sourcesOpen;
    case R::SaveTarget: return (s.listTabActive && s.entrySelected) || sourceEditor;
    // The edit actions work on the editor on screen only, never on the one
    // hidden behind the file-list tab.
    case R::EditorSelection: return sourceEditor && s.editorHasSelection;
    case R::EditorPaste: return sourceEditor && s.editorHasFocus && s.clipboardHasText;
    case R::EditorUndo: return sourceEditor && s.editorCanUndo;
    case R::EditorRedo: return sourceEditor && s.editorCanRedo;
    case R::SourceEditorHtml: return sourceEditor && s.sourceIsHtml;
  }
  return false;
}

TMainActions::TMainActions(QWidget* window) : QObject(window) {
  for (const TActionEntry& entry : kEntries) {
    auto* action = new QAction(QString::fromUtf8(entry.caption), window);
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setToolTip(QString::fromUtf8(entry.hint));
    action->setStatusTip(QString::fromUtf8(entry.hint));
    action->setProperty("category", QString::fromUtf8(entry.category));
    if (*entry.shortcut != '\0') {
      action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
      action->setShortcutContext(Qt::WindowShortcut);
    }
    if (*entry.icon != '\0') action->setIcon(QIcon(QString::fromLatin1(entry.icon)));
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checkable);
    window->addAction(action);  // shortcuts work without a menu entry too
    actions_[static_cast<size_t>(entry.id)] = action;
  }
}

void TMainActions::Update(const TActionState& state) {
  for (const TActionEntry& entry : kEntries)
    Get(entry.id)->setEnabled(IsEnabled(entry.rule, state));
}

bool TMainActions::Run(TActionId id, const TActionState& state) {
  Update(state);
  QAction* action = Get(id);
  if (!action->isEnabled()) return false;
  action->trigger();
  return true;
}

void TMainActions::FillMainMenu(QWidget* window) const {
  auto* mainWindow = qobject_cast<QMainWindow*>(window);
  QMenuBar* bar = mainWindow->menuBar();
  AddEntries(bar->addMenu(QStringLiteral("ファイル(&F)")), *this,
             {AddFolder, AddFiles, RemoveFiles, kSeparator, BeginEdit, EndEdit, EndEditAll,
              kSeparator, Save, SaveAll, NotSave, kSeparator, Exit});
  AddEntries(bar->addMenu(QStringLiteral("編集(&E)")), *this,
             {EditUndo, EditRedo, kSeparator, EditCut, EditCopy, EditPaste, EditSelectAll});
  AddEntries(bar->addMenu(QStringLiteral("検索(&S)")), *this,
             {Find, FindNext, FindPrevious, Replace, kSeparator, GoToLine, kSeparator, NextMessage,
              PreviousMessage});
  AddEntries(bar->addMenu(QStringLiteral("ツール(&T)")), *this,
             {CheckExecute, kSeparator, ChkLinks, ChkSkip, RecordChk, ClearRecData, kSeparator,
              ClearChk, kSeparator, FilterAll, FilterProblems, FilterErrors, FilterBrokenLinks,
              FilterOrphans, HideNotices, kSeparator, Problems, kSeparator, Prop});
  AddEntries(bar->addMenu(QStringLiteral("設定(&O)")), *this, {Config});
  AddEntries(bar->addMenu(QStringLiteral("ヘルプ(&H)")), *this, {MessageList, kSeparator, Version});
}

void TMainActions::FillToolBar(QToolBar* toolBar, QMenu* history) const {
  toolBar->addAction(Get(AddFolder));
  if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(Get(AddFolder)))) {
    button->setMenu(history);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  for (const TActionId id :
       {AddFiles,   RemoveFiles, kSeparator, CheckExecute, ChkLinks,   ChkSkip,
        ClearChk,   kSeparator,  Save,       SaveAll,      kSeparator, BeginEdit,
        EndEditAll, kSeparator,  EditCut,    EditCopy,     EditPaste,  kSeparator,
        EditUndo,   EditRedo,    kSeparator, Prop,         kSeparator, Config}) {
    if (id == kSeparator)
      toolBar->addSeparator();
    else
      toolBar->addAction(Get(id));
  }
}

QMenu* TMainActions::CreateListMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("PopupMenuMainList"));
  AddEntries(menu, *this, {BeginEdit, kSeparator, AddFolder, AddFiles, RemoveFiles});
  return menu;
}

QMenu* TMainActions::CreateEditorMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("PopupMenuEditor"));
  AddEntries(menu, *this,
             {EditUndo, EditRedo, kSeparator, EditCut, EditCopy, EditPaste, EditSelectAll,
              kSeparator, CheckExecute, Prop, kSeparator, EndEdit});
  return menu;
}

}  // namespace tarvel
