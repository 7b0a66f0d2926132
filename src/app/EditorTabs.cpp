#include "app/EditorTabs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <exception>

#include "app/AppMessages.h"
#include "app/CheckCommands.h"
#include "app/DiskChanges.h"
#include "app/ErrorView.h"
#include "app/ListCommands.h"
#include "app/MainSettings.h"
#include "app/QtText.h"
#include "app/Questions.h"
#include "app/RecoveryKeeper.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/TFormTarvMain.h"
#include "app/TabCaptions.h"
#include "defs/RegMng.h"
#include "files/CharCode.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "files/RecoveryStore.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

THTextFile* TextRecord(const TFileListRow& row) {
  return dynamic_cast<THTextFile*>(row.Record.get());
}

// Why a save failed: the fixed message, then the core's reason (for a
// character the file's code cannot hold, the character and its line).
std::string SaveFailure(const std::exception& failure) {
  std::string message(AppText::SaveFailed);
  const auto* refused = dynamic_cast<const E_THFile_SaveFailed*>(&failure);
  const std::string reason = refused != nullptr ? refused->Detail : failure.what();
  if (!reason.empty()) (message += "\r\n") += reason;
  return message;
}

// Why a source could not be opened: the fixed message, the path, then the
// core's reason (with the system's, for a file that could not be read).
std::string OpenFailure(const THTextFile& record, const std::exception& failure) {
  std::string message = std::string(AppText::OpenFailed) + record.FileName + "\r\n" + failure.what();
  const auto* unread = dynamic_cast<const E_THFile_FileIOError*>(&failure);
  if (unread != nullptr && !unread->Detail.empty()) (message += " (") += unread->Detail + ")";
  return message;
}

}  // namespace

TEditorTabs::TEditorTabs(TFormTarvMain& window) : window_(window) {
  ShowError = [&window](const std::string& message) {
    QMessageBox::critical(&window, QtText(AppText::ErrorCaption), QtText(message));
  };
  Confirm = [&window](const std::string& question) { return AskYesNo(&window, QtText(question)); };
  OfferLine = [&window](const std::string& message, int32_t line) {
    QMessageBox box(QMessageBox::Critical, QtText(AppText::ErrorCaption), QtText(message),
                    QMessageBox::Ok, &window);
    QPushButton* go =
        box.addButton(QtText(FormatMessage(AppText::GoToLineButton, {std::to_string(line)})),
                      QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == go;
  };
  const TMainActions& actions = window.Actions();
  const auto bind = [this, &actions](TActionId id, void (TEditorTabs::*command)()) {
    connect(actions.Get(id), &QAction::triggered, this, command);
  };
  bind(TActionId::BeginEdit, &TEditorTabs::BeginEdit);
  bind(TActionId::EndEdit, &TEditorTabs::EndEdit);
  bind(TActionId::EndEditAll, &TEditorTabs::EndEditAll);
  bind(TActionId::Save, &TEditorTabs::Save);
  bind(TActionId::SaveAll, &TEditorTabs::SaveAll);
  bind(TActionId::NotSave, &TEditorTabs::NotSave);
  ConnectEditActions();
  connect(window.PageControlEditor, &QTabWidget::currentChanged, &window,
          &TFormTarvMain::UpdateActions);
  window.PageControlEditor->setTabsClosable(true);
  connect(window.PageControlEditor, &QTabWidget::tabCloseRequested, this, &TEditorTabs::CloseTab);
  connect(window.PageControlEditor, &QTabWidget::currentChanged, this,
          [this] { window_.DiskChanges().CheckSoon(); });
  focusOutsideMenus_ = QApplication::focusWidget();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && qobject_cast<QMenu*>(now) == nullptr &&
        qobject_cast<QMenuBar*>(now) == nullptr)
      focusOutsideMenus_ = now;
    window_.UpdateActions();
  });
}

void TEditorTabs::ConnectEditActions() {
  const TMainActions& actions = window_.Actions();
  const auto bind = [this, &actions](TActionId id, void (*operation)(QsciScintilla&)) {
    connect(actions.Get(id), &QAction::triggered, this, [this, operation] {
      if (TSourceEditor* editor = ShownEditor()) operation(*editor);
    });
  };
  bind(TActionId::EditCut, [](QsciScintilla& editor) { editor.cut(); });
  bind(TActionId::EditCopy, [](QsciScintilla& editor) { editor.copy(); });
  bind(TActionId::EditPaste, [](QsciScintilla& editor) { editor.paste(); });
  bind(TActionId::EditUndo, [](QsciScintilla& editor) { editor.undo(); });
  bind(TActionId::EditRedo, [](QsciScintilla& editor) { editor.redo(); });
  bind(TActionId::EditSelectAll, [](QsciScintilla& editor) { editor.selectAll(); });
}

void TEditorTabs::BeginEdit() {
  const std::vector<int32_t> rows = window_.SelectedRows();
  if (rows.empty()) return;
  window_.ShowStatus({});
  bool failed = false;
  for (const int32_t row : rows) {
    THTextFile* record = TextRecord(Row(row));
    if (record == nullptr) continue;
    // Before the test for an open source: with 64 pages nothing is activated.
    if (window_.PageControlEditor->count() >= kMaxPages) {
      ShowError(std::string(AppText::TooManySources));
      return;
    }
    if (TSourcePage* page = PageOf(*record))
      window_.PageControlEditor->setCurrentWidget(page);
    else if (!OpenPage(row, *record))
      failed = true;
    if (!failed) window_.PageControlMain->setCurrentWidget(window_.TabSheetMainEdit);
    if (record->Kind() == fkHTML && AutoCheckOpen()) window_.RunAction(TActionId::CheckExecute);
  }
}

bool TEditorTabs::OpenPage(int32_t row, THTextFile& record) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto page = std::make_unique<TSourcePage>(record, window_.PopupMenuEditor);
  try {
    page->Open();
    page->Editor()->ApplyProp(window_.Settings().EditorProp1);
  } catch (const std::exception& failure) {
    QApplication::restoreOverrideCursor();
    record.CloseEditor();  // whatever was built gives its text back
    SetIcon(row, riLevel0);
    ShowError(OpenFailure(record, failure));
    return false;
  }
  TSourcePage* shown = page.release();
  window_.PageControlEditor->addTab(shown, QtText(record.Name()));
  window_.PageControlEditor->setCurrentWidget(shown);
  ConnectPage(shown);
  SetStateIcon(row, siEditing);
  QApplication::restoreOverrideCursor();
  return true;
}

void TEditorTabs::ConnectPage(TSourcePage* page) {
  TSourceEditor* editor = page->Editor();
  connect(page, &TSourcePage::TextEdited, this, [this, page] {
    if (page->Html() != nullptr) ResetRow(*page);
    window_.Recovery().EditMade();
    window_.UpdateActions();
  });
  connect(editor, &QsciScintilla::selectionChanged, &window_, &TFormTarvMain::UpdateActions);
  connect(editor, &QsciScintilla::modificationChanged, this, &TEditorTabs::RefreshCaptions);
  RefreshCaptions();
}

void TEditorTabs::RefreshCaptions() {
  const std::vector<TSourcePage*> pages = Pages();
  std::vector<std::string> paths;
  for (const TSourcePage* page : pages) paths.push_back(page->Record().FileName);
  const std::vector<std::string> captions = TabCaptions(paths);
  QTabWidget* tabs = window_.PageControlEditor;
  for (size_t i = 0; i < pages.size(); ++i) {
    const int index = tabs->indexOf(pages[i]);
    const bool modified = pages[i]->Record().IsModified();
    tabs->setTabText(index, QtText(captions[i] + (modified ? "*" : "")));
    tabs->setTabToolTip(index, QtText(pages[i]->Record().Folder()));
  }
}

void TEditorTabs::CloseTab(int index) {
  window_.PageControlMain->setCurrentWidget(window_.TabSheetMainEdit);
  window_.PageControlEditor->setCurrentIndex(index);
  window_.RunAction(TActionId::EndEdit);
}

void TEditorTabs::ResetRow(const TSourcePage& page) {
  const int32_t row = RowOf(page.Record());
  if (row < 0) return;
  TFileListRow& item = Row(row);
  item.Title.clear();
  item.Info.clear();
  SetIcon(row, riHTML);
}

void TEditorTabs::EndEdit() {
  TSourcePage* page = ActivePage();
  if (page == nullptr) return;
  THTextFile& record = page->Record();
  record.CloseEditor();
  window_.PageControlEditor->removeTab(window_.PageControlEditor->indexOf(page));
  page->deleteLater();  // the command may come from inside the page's own events
  if (const int32_t row = RowOf(record); row >= 0)
    SetStateIcon(row, record.IsModified() ? siUnsaved : siNone);
  // The next page has taken the focus; without one the keys go to the list.
  if (window_.PageControlEditor->count() == 0)
    window_.PageControlMain->setCurrentWidget(window_.TabSheetMainList);
  RefreshCaptions();
  window_.UpdateActions();
}

void TEditorTabs::EndEditAll() {
  window_.PageControlMain->setCurrentWidget(window_.TabSheetMainEdit);
  while (window_.PageControlEditor->count() > 0) {
    window_.PageControlEditor->setCurrentIndex(0);
    if (!window_.RunAction(TActionId::EndEdit)) break;
  }
  window_.PageControlMain->setCurrentWidget(window_.TabSheetMainList);
}

void TEditorTabs::Save() {
  if (window_.PageControlMain->currentWidget() == window_.TabSheetMainEdit) {
    if (TSourcePage* page = ActivePage()) SaveSourceFile(&page->Record());
    return;
  }
  for (const int32_t row : window_.SelectedRows()) SaveSourceFile(TextRecord(Row(row)));
}

void TEditorTabs::SaveAll() {
  for (int32_t row = 0; row < window_.FileList().Count(); ++row)
    SaveSourceFile(TextRecord(Row(row)));
}

// A record that failed to write is tried again: it holds the user's text
// until a save gets through.
void TEditorTabs::SaveSourceFile(THTextFile* record) {
  if (record == nullptr || !record->IsModified()) return;
  if (!window_.DiskChanges().MaySave(*record) || !MayChangeCharacters(*record)) return;
  const int32_t row = RowOf(*record);
  try {
    record->Save();
  } catch (const std::exception& failure) {
    SetIcon(row, riLevel0);
    TellSaveFailure(*record, failure);
    return;
  }
  window_.Recovery().Forget(*record);
  if (row >= 0 && Row(row).StateIcon == siUnsaved) SetStateIcon(row, siNone);
  RefreshCaptions();
}

bool TEditorTabs::MayChangeCharacters(THTextFile& record) {
  const TCharCode code = record.CharCode();
  if (code != ccJIS) return true;  // only ISO-2022-JP writes characters as others
  const std::optional<TChangedOnSave> changed = FirstChangedOnSave(record.GetText(), code);
  if (!changed) return true;
  if (!Confirm(
          FormatMessage(AppText::SaveChangesCharacters,
                        {record.FileName, std::to_string(changed->Line), changed->Character,
                         changed->Written, CharCodeName(code), std::to_string(changed->Count)})))
    return false;
  // The editor shows what the file will hold, as one undo step.
  if (TSourcePage* page = PageOf(record)) {
    TSourceEditor* editor = page->Editor();
    const TTextPlace caret = editor->CaretPlace();
    const std::string_view text = editor->View();
    editor->ReplaceRange({0, text.size()}, ChangedAsSaved(text, code));
    editor->GoToPlace(caret);
  }
  return true;
}

void TEditorTabs::TellSaveFailure(THTextFile& record, const std::exception& failure) {
  const auto* refused = dynamic_cast<const E_THFile_SaveFailed*>(&failure);
  TSourcePage* page = PageOf(record);
  if (refused == nullptr || refused->Line < 1 || page == nullptr) {
    ShowError(SaveFailure(failure));
    return;
  }
  if (!OfferLine(SaveFailure(failure), refused->Line)) return;
  window_.PageControlEditor->setCurrentWidget(page);
  window_.PageControlMain->setCurrentWidget(window_.TabSheetMainEdit);
  page->Editor()->GoToPlace({refused->Line, 1});
  page->Editor()->setFocus(Qt::OtherFocusReason);
}

void TEditorTabs::NotSave() {
  for (const int32_t row : window_.SelectedRows()) {
    THTextFile* record = TextRecord(Row(row));
    if (record == nullptr || record->State() != THTextFileState::Loaded) continue;
    record->DiscardChanges();
    window_.Recovery().Forget(*record);
    if (auto* page = dynamic_cast<THTMLFile*>(record)) {
      page->SetChecked(false);
      Row(row).Icon = riHTML;
    }
    SetStateIcon(row, siNone);
  }
}

void TEditorTabs::CheckActiveSource() {
  TSourcePage* page = ActivePage();
  const int32_t row = page != nullptr ? RowOf(page->Record()) : -1;
  if (row < 0) {
    window_.ShowStatus(QtText(FilesText::CheckFinished));  // nothing to check
    return;
  }
  window_.Check().ExecuteOnPage(row);
  page->ShowMessages();
}

void TEditorTabs::AssignEditorProp() {
  for (int i = 0; i < window_.PageControlEditor->count(); ++i) {
    auto* page = qobject_cast<TSourcePage*>(window_.PageControlEditor->widget(i));
    if (page != nullptr && page->Editor() != nullptr)
      page->Editor()->ApplyProp(window_.Settings().EditorProp1);
  }
}

TSourcePage* TEditorTabs::OpenSource(int32_t row) {
  THTextFile* record = row >= 0 ? TextRecord(Row(row)) : nullptr;
  if (record == nullptr) return nullptr;
  TSourcePage* page = PageOf(*record);
  if (page == nullptr) {
    if (window_.PageControlEditor->count() >= kMaxPages) {
      ShowError(std::string(AppText::TooManySources));
      return nullptr;
    }
    if (!OpenPage(row, *record)) return nullptr;
    page = ActivePage();
  }
  window_.PageControlEditor->setCurrentWidget(page);
  window_.PageControlMain->setCurrentWidget(window_.TabSheetMainEdit);
  return page;
}

bool TEditorTabs::RestoreText(const TRecoveredText& text) {
  const std::string& fileName = text.FileName;
  if (window_.FileList().FindFile(fileName) == nullptr) window_.List().AddPaths({fileName});
  auto* record = dynamic_cast<THTextFile*>(window_.FileList().FindFile(fileName));
  if (record == nullptr || OpenSource(RowOf(*record)) == nullptr) return false;
  record->RestoreText(text.Text, text.Base);
  RefreshCaptions();
  return true;
}

std::vector<TSourcePage*> TEditorTabs::Pages() const {
  std::vector<TSourcePage*> pages;
  for (int i = 0; i < window_.PageControlEditor->count(); ++i)
    if (auto* page = qobject_cast<TSourcePage*>(window_.PageControlEditor->widget(i)))
      pages.push_back(page);
  return pages;
}

TSourcePage* TEditorTabs::ActivePage() const {
  return qobject_cast<TSourcePage*>(window_.PageControlEditor->currentWidget());
}

TSourceEditor* TEditorTabs::ActiveEditor() const {
  const TSourcePage* page = ActivePage();
  return page != nullptr ? page->Editor() : nullptr;
}

TSourceEditor* TEditorTabs::ShownEditor() const {
  return window_.PageControlMain->currentWidget() == window_.TabSheetMainEdit ? ActiveEditor()
                                                                              : nullptr;
}

TSourcePage* TEditorTabs::PageOf(const THTextFile& record) const {
  if (record.Editor() == nullptr) return nullptr;
  for (int i = 0; i < window_.PageControlEditor->count(); ++i) {
    auto* page = qobject_cast<TSourcePage*>(window_.PageControlEditor->widget(i));
    if (page != nullptr && &page->Record() == &record) return page;
  }
  return nullptr;
}

void TEditorTabs::FillState(TActionState& state) const {
  state.sourcesOpen = window_.PageControlEditor->count() > 0;
  const TSourcePage* page = ActivePage();
  if (page == nullptr) return;
  const TSourceEditor* editor = page->Editor();
  state.pageHasEditor = true;
  state.sourceIsHtml = page->Html() != nullptr;
  state.editorHasSelection = editor->hasSelectedText();
  state.editorHasFocus = focusOutsideMenus_ == editor;
  state.editorCanUndo = editor->isUndoAvailable();
  state.editorCanRedo = editor->isRedoAvailable();
}

// Read at each use, as the settings dialog may change it; on when the INI
// file does not say.
bool TEditorTabs::AutoCheckOpen() {
  return window_.Settings().RegManager1().Filer("AutoChkOpen").ReadBool();
}

int32_t TEditorTabs::RowOf(const THTextFile& record) const {
  const TFileList& list = window_.FileList();
  for (int32_t row = 0; row < list.Count(); ++row)
    if (list.Rows(row).Record.get() == &record) return row;
  return -1;
}

TFileListRow& TEditorTabs::Row(int32_t row) const { return window_.FileList().Rows(row); }

void TEditorTabs::SetIcon(int32_t row, int32_t icon) {
  if (row < 0) return;
  Row(row).Icon = icon;
  window_.FileList().RowChanged(row);
}

void TEditorTabs::SetStateIcon(int32_t row, int32_t stateIcon) {
  if (row < 0) return;
  Row(row).StateIcon = stateIcon;
  window_.FileList().RowChanged(row);
}

}  // namespace tarvel
