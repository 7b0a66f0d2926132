#include "app/SourceEditor.h"

#include <QMenu>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

#include "app/Fonts.h"
#include "app/FountainLexer.h"

namespace tarvel {
namespace {

constexpr int kEditorPixelSize = 13;
constexpr int kLineNumberColumns = 4;
constexpr int kLeftMargin = 2;

void ShowLineNumbers(QsciScintilla& editor) {
  editor.setMarginType(0, QsciScintilla::NumberMargin);
  editor.setMarginWidth(0, QString(kLineNumberColumns + 1, QLatin1Char('0')));
  editor.setMarginsForegroundColor(Qt::black);
  editor.setMarginsBackgroundColor(QColor(0xC0, 0xC0, 0xC0));  // silver
}

}  // namespace

TSourceEditor::TSourceEditor(QMenu* popup, QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  setEolMode(EolWindows);
  setFont(EditorFont(kEditorPixelSize));
  ShowLineNumbers(*this);
  setSelectionForegroundColor(Qt::white);
  setSelectionBackgroundColor(QColor(0x00, 0x00, 0x80));  // navy
  SendScintilla(SCI_SETMARGINLEFT, 0, kLeftMargin);
  // A popup that returns at once: a command chosen from it may close this
  // editor's page, which must not happen under its own event handler.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& at) { popup->popup(mapToGlobal(at)); });
}

std::string TSourceEditor::Bytes() const {
  const auto length = static_cast<size_t>(SendScintilla(SCI_GETLENGTH));
  std::string text(length + 1, '\0');  // the editor adds a NUL
  SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(text.size()), text.data());
  text.resize(length);
  return text;
}

void TSourceEditor::SetBytes(std::string_view text) {
  const std::string terminated(text);
  SendScintilla(SCI_SETTEXT, 0UL, terminated.c_str());
  SendScintilla(SCI_CONVERTEOLS, static_cast<unsigned long>(SC_EOL_CRLF));
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
}

void TSourceEditor::SelectSpan(int position, int length) {
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position + length), position);
  setFirstVisibleLine(std::max(0, CaretRow() - RowsShown() / 2));
}

int TSourceEditor::CaretRow() const {
  const auto caret = static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS));
  return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, caret));
}

int TSourceEditor::RowsShown() const { return static_cast<int>(SendScintilla(SCI_LINESONSCREEN)); }

void AttachLexer(QsciScintilla* editor) { editor->setLexer(new TFountainLexer(editor)); }

TSourceEditorText::~TSourceEditorText() {
  // Later: the record may let go from inside one of the editor's own events.
  if (editor_) editor_->deleteLater();
}

void TSourceEditorText::SetText(std::string_view text) {
  if (editor_) editor_->SetBytes(text);
}

// The check run over the list reads open pages from its worker threads;
// the editor is read on its own thread, whose loop runs meanwhile.
std::string TSourceEditorText::GetText() const {
  if (!editor_) return "";
  if (QThread::currentThread() == editor_->thread()) return editor_->Bytes();
  std::string text;
  QMetaObject::invokeMethod(
      editor_, [this, &text] { text = editor_->Bytes(); }, Qt::BlockingQueuedConnection);
  return text;
}

bool TSourceEditorText::Modified() const {
  return keptChanges_ || (editor_ && editor_->isModified());
}

void TSourceEditorText::SetModified(bool modified) {
  keptChanges_ = modified;
  if (!modified && editor_) editor_->setModified(false);
}

}  // namespace tarvel
