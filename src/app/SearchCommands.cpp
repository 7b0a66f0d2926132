#include "app/SearchCommands.h"

#include <QAction>
#include <QInputDialog>
#include <QLayout>

#include "app/AppMessages.h"
#include "app/EditorTabs.h"
#include "app/FindBar.h"
#include "app/MainActions.h"
#include "app/QtText.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "parse/HErrors.h"
#include "parse/LineCounter.h"

namespace tarvel {

TSearchCommands::TSearchCommands(TMainActions& actions, TEditorTabs& editors, QWidget* sourceTab)
    : QObject(sourceTab), editors_(editors) {
  findBar_ = new TFindBar([&editors] { return editors.ShownEditor(); }, sourceTab);
  sourceTab->layout()->addWidget(findBar_);
  AskPlace = [sourceTab](const std::string& place) -> std::optional<std::string> {
    bool ok = false;
    const QString typed = QInputDialog::getText(sourceTab, QtText(AppText::GoToLineCaption),
                                                QtText(AppText::GoToLineLabel), QLineEdit::Normal,
                                                QtText(place), &ok);
    if (!ok) return std::nullopt;
    return typed.toStdString();
  };
  const auto bind = [this, &actions](TActionId id, auto command) {
    connect(actions.Get(id), &QAction::triggered, this, command);
  };
  bind(TActionId::Find, [this] { findBar_->ShowFind(); });
  bind(TActionId::Replace, [this] { findBar_->ShowReplace(); });
  bind(TActionId::FindNext, [this] { findBar_->FindNext(); });
  bind(TActionId::FindPrevious, [this] { findBar_->FindPrevious(); });
  bind(TActionId::GoToLine, &TSearchCommands::GoToLine);
  bind(TActionId::NextMessage, [this] { ChooseMessage(true); });
  bind(TActionId::PreviousMessage, [this] { ChooseMessage(false); });
}

void TSearchCommands::GoToLine() {
  TSourceEditor* editor = editors_.ShownEditor();
  if (editor == nullptr) return;
  const TTextPlace now = editor->CaretPlace();
  const std::optional<std::string> typed = AskPlace(
      FormatMessage(AppText::MessagePlace, {std::to_string(now.Line), std::to_string(now.Column)}));
  if (!typed) return;
  if (const std::optional<TTextPlace> place = ParseTextPlace(*typed)) editor->GoToPlace(*place);
  editor->setFocus(Qt::OtherFocusReason);
}

bool TSearchCommands::ChooseMessage(bool forward) {
  TSourcePage* page = editors_.ShownEditor() != nullptr ? editors_.ActivePage() : nullptr;
  if (page == nullptr || page->ChooseMessage(forward)) return page != nullptr;
  if (ShowStatus) ShowStatus(std::string(AppText::NoMoreMessages));
  return false;
}

}  // namespace tarvel
