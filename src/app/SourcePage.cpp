#include "app/SourcePage.h"

#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/ErrorView.h"
#include "app/ExplanationPane.h"
#include "app/MessageListDialog.h"
#include "app/MessageMarks.h"
#include "app/SourceEditor.h"
#include "files/HHtmlFile.h"
#include "parse/HElement.h"
#include "parse/LineCounter.h"

namespace tarvel {

TSourcePage::TSourcePage(THTextFile& record, QMenu* popup) : record_(record), popup_(popup) {
  setObjectName(QStringLiteral("SourcePage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

THTMLFile* TSourcePage::Html() const { return dynamic_cast<THTMLFile*>(&record_); }

void TSourcePage::Open() {
  TTextEditor& text = record_.OpenEditor([this] {
    auto* editor = new TSourceEditor(popup_, this);
    // Before the text: a new lexer lays every line out again.
    if (Html() != nullptr) AttachLexer(editor);
    return std::make_unique<TSourceEditorText>(editor);
  });
  editor_ = static_cast<TSourceEditorText&>(text).Editor();
  editor_->SetLineBreakKind(record_.LineBreak());
  if (Html() != nullptr) {
    AddMessagePanel();
    marks_ = new TMessageMarks(*editor_);
  } else {
    layout()->addWidget(editor_);
  }
  connect(editor_, &QsciScintilla::textChanged, this, &TSourcePage::EditorChange);
}

void TSourcePage::AddMessagePanel() {
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setChildrenCollapsible(false);
  panel_ = new QWidget(splitter_);
  panel_->setObjectName(QStringLiteral("MessagePanel"));
  panel_->setMinimumHeight(kPanelMinimum);
  // The chosen message's explanation beside the list, so that the panel
  // takes little more height from the editor than the list alone did.
  auto* panelSplitter = new QSplitter(Qt::Horizontal, panel_);
  panelSplitter->setChildrenCollapsible(false);
  errorView_ = new TErrorView(panelSplitter);
  explanation_ = new TExplanationPane(panelSplitter);
  panelSplitter->setStretchFactor(0, 3);
  panelSplitter->setStretchFactor(1, 2);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(panelSplitter);
  splitter_->addWidget(editor_);
  splitter_->addWidget(panel_);
  // Growing goes to the editor; the panel keeps its height.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  splitter_->setSizes({QWIDGETSIZE_MAX / 2, kPanelHeight});
  layout()->addWidget(splitter_);
  connect(errorView_, &QTreeWidget::itemSelectionChanged, this, &TSourcePage::ErrorViewSelect);
  connect(explanation_, &TExplanationPane::StartTagRequest, this, &TSourcePage::SelectStartTag);
  // F1 on a message: its entry in the list of every message.
  auto* help = new QShortcut(QKeySequence::HelpContents, errorView_, nullptr, nullptr,
                             Qt::WidgetShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    const THErrors* errors = Html()->Errors();
    const int chosen = errorView_->ChosenMessage();
    if (errors != nullptr && chosen >= 0 && chosen < errors->Count())
      TMessageListDialog::ShowFor(this, errors->Defs(chosen).key);
  });
}

void TSourcePage::ShowMessages() {
  if (errorView_ == nullptr) return;
  errorView_->Fill(Html()->Errors(), editor_->Bytes());
  marks_->Mark(Html()->Errors());
}

void TSourcePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepEditorRoom();
}

void TSourcePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  KeepEditorRoom();
}

// A hidden page has no height of its own yet; it is kept when it shows.
void TSourcePage::KeepEditorRoom() {
  if (panel_ == nullptr || !isVisible()) return;
  const int most = height() - kEditorRoom;
  if (panel_->height() <= most) return;
  QList<int> sizes = splitter_->sizes();
  const int total = sizes[0] + sizes[1];
  sizes[1] = std::max(most, kPanelMinimum);
  sizes[0] = total - sizes[1];
  splitter_->setSizes(sizes);
}

void TSourcePage::EditorChange() {
  editor_->SetLineBreakKind(record_.LineBreak());  // a file read again may have others
  if (THTMLFile* page = Html()) {
    errorView_->setEnabled(false);  // its positions no longer fit the text
    marks_->Grey();
    page->SetChecked(false);
  }
  emit TextEdited();
}

bool TSourcePage::ChooseMessage(bool forward) {
  if (errorView_ == nullptr || !errorView_->isEnabled()) return false;
  QTreeWidgetItem* next = nullptr;
  if (QTreeWidgetItem* current = errorView_->currentItem()) {
    next = forward ? errorView_->itemBelow(current) : errorView_->itemAbove(current);
  } else {
    const int count = errorView_->topLevelItemCount();
    for (int i = 0; i < count && next == nullptr; ++i) {
      QTreeWidgetItem* item = errorView_->topLevelItem(forward ? i : count - 1 - i);
      if (!item->isHidden()) next = item;
    }
  }
  if (next == nullptr) return false;
  errorView_->setCurrentItem(next);
  errorView_->scrollToItem(next);
  return true;
}

void TSourcePage::ErrorViewSelect() {
  const int chosen = errorView_->ChosenMessage();
  const THErrors* errors = Html()->Errors();
  if (chosen < 0 || errors == nullptr || chosen >= errors->Count()) {
    explanation_->Explain(nullptr);
    return;
  }
  editor_->SelectSpan(errors->Positions(chosen), errors->Lengths(chosen));
  const THElement* opened = OpenedEarlier(*errors, chosen);
  const int32_t line = opened != nullptr ? TLineCounter(editor_->Bytes()).At(opened->StartTagPos).Line : 0;
  explanation_->Explain(&errors->Defs(chosen), errors->Messages(chosen), line);
}

// The element of message `i` when its start tag stands wholly before the
// message, as the element an end tag did not find: the pane links to it.
const THElement* TSourcePage::OpenedEarlier(const THErrors& errors, int32_t i) {
  const THElement* element = errors.Elements(i);
  if (element == nullptr || element->Kind != nkElement) return nullptr;
  return element->StartTagPos + element->StartTagLen <= errors.Positions(i) ? element : nullptr;
}

void TSourcePage::SelectStartTag() {
  const int chosen = errorView_->ChosenMessage();
  const THErrors* errors = Html()->Errors();
  if (chosen < 0 || errors == nullptr || chosen >= errors->Count()) return;
  if (const THElement* opened = OpenedEarlier(*errors, chosen))
    editor_->SelectSpan(opened->StartTagPos, opened->StartTagLen);
}

}  // namespace tarvel
