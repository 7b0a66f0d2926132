#include "app/SourceEditor.h"

#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPen>
#include <QThread>
#include <algorithm>

#include "app/FountainLexer.h"

namespace tarvel {
TSourceEditor::TSourceEditor(QMenu* popup, QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  setEolMode(EolWindows);
  ApplyProp(prop_);
  connect(this, &QsciScintilla::linesChanged, this, &TSourceEditor::FitLineNumbers);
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
  // A text set while wrapping is on is wrapped whole at once (seconds for a
  // 10 MB page); wrapping switched on afterwards wraps the rows in view
  // first and the rest when the program is idle.
  const long wrap = SendScintilla(SCI_GETWRAPMODE);
  SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
  SendScintilla(SCI_SETTEXT, 0UL, terminated.c_str());
  SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(wrap));
  SendScintilla(SCI_CONVERTEOLS, static_cast<unsigned long>(SC_EOL_CRLF));
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
  changesBeyondUndo_ = false;
}

void TSourceEditor::ClearChanges() {
  changesBeyondUndo_ = false;
  setModified(false);
}

std::string_view TSourceEditor::View() const {
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return {text, static_cast<size_t>(SendScintilla(SCI_GETLENGTH))};
}

TTextRange TSourceEditor::Selection() const {
  const auto start = static_cast<size_t>(SendScintilla(SCI_GETSELECTIONSTART));
  return {start, static_cast<size_t>(SendScintilla(SCI_GETSELECTIONEND)) - start};
}

void TSourceEditor::SelectRange(TTextRange range) {
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(range.Position),
                static_cast<long>(range.End()));
}

void TSourceEditor::ReplaceRange(TTextRange range, std::string_view text) {
  SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(range.Position),
                static_cast<long>(range.End()));
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.data());
}

TTextPlace TSourceEditor::CaretPlace() const {
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long column =
      SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), caret);
  return {static_cast<int32_t>(line + 1), static_cast<int32_t>(column + 1)};
}

void TSourceEditor::GoToPlace(TTextPlace place) {
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  const auto line = static_cast<unsigned long>(std::min<long>(place.Line, lines) - 1);
  const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
  // Past the text's end the editor answers 0; past the line's end the
  // caret stands there.
  const long at = SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(start),
                                static_cast<long>(place.Column - 1));
  SelectSpan(static_cast<int>(place.Column > 1 && (at <= start || at > end) ? end : at), 0);
}

void TSourceEditor::SelectSpan(int position, int length) {
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position + length), position);
  ScrollCaretRowTo(RowsShown() / 2);
}

// The editor wraps the lines off screen lazily; making the caret's line
// visible wraps those before it, so that they count their rows.
int TSourceEditor::CaretRow() const {
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const auto line = static_cast<unsigned long>(
      SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
  SendScintilla(SCI_ENSUREVISIBLE, line);
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
  const long rowHeight = std::max(1L, SendScintilla(SCI_TEXTHEIGHT, line));
  const long rowInLine = (SendScintilla(SCI_POINTYFROMPOSITION, 0UL, caret) -
                          SendScintilla(SCI_POINTYFROMPOSITION, 0UL, lineStart)) /
                         rowHeight;
  return static_cast<int>(SendScintilla(SCI_VISIBLEFROMDOCLINE, line) + rowInLine);
}

int TSourceEditor::RowsShown() const { return static_cast<int>(SendScintilla(SCI_LINESONSCREEN)); }

QRect TSourceEditor::CaretRowRect() const {
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const auto line = static_cast<unsigned long>(
      SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
  const QRect view = viewport()->geometry();
  const auto top = static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, caret));
  return {view.left(), view.top() + top, view.width(),
          static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, line))};
}

void TSourceEditor::ScrollCaretRowTo(int rowOnScreen) {
  SendScintilla(SCI_SETFIRSTVISIBLELINE,
                static_cast<unsigned long>(std::max(0, CaretRow() - rowOnScreen)));
}

void TSourceEditor::SetLineBreakKind(TLineBreakKind kind) {
  if (kind == lineBreakKind_) return;
  lineBreakKind_ = kind;
  viewport()->update();
}

std::vector<QPoint> TSourceEditor::LineBreakMarkPlaces() const {
  std::vector<QPoint> places;
  if (!prop_.RetMarkVisible) return places;
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  const long firstRow = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  const long lastRow = firstRow + SendScintilla(SCI_LINESONSCREEN) + 1;
  long line = SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstRow));
  const long lastLine = std::min(
      lines - 1, SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(lastRow)));
  // The last line has no line break of its own.
  for (; line <= lastLine && line < lines - 1; ++line) {
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    places.emplace_back(static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, end)),
                        static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, end)));
  }
  return places;
}

// Thin strokes in a character cell: an arrow down for LF, left for CR,
// down then left for CR LF.
QPainterPath TSourceEditor::LineBreakMark(TLineBreakKind kind, const QRectF& room) {
  const QRectF box = room.adjusted(room.width() * 0.2, room.height() * 0.3, -room.width() * 0.2,
                                   -room.height() * 0.2);
  const qreal head = std::max<qreal>(2, box.width() * 0.35);
  QPainterPath path;
  if (kind == lbLF) {
    const QPointF tip(box.center().x(), box.bottom());
    path.moveTo(box.center().x(), box.top());
    path.lineTo(tip);
    path.moveTo(tip.x() - head, tip.y() - head);
    path.lineTo(tip);
    path.lineTo(tip.x() + head, tip.y() - head);
    return path;
  }
  const QPointF tip(box.left(), kind == lbCR ? box.center().y() : box.bottom());
  if (kind != lbCR) {
    path.moveTo(box.right(), box.top());
    path.lineTo(box.right(), tip.y());
  } else {
    path.moveTo(box.right(), tip.y());
  }
  path.lineTo(tip);
  path.moveTo(tip.x() + head, tip.y() - head);
  path.lineTo(tip);
  path.lineTo(tip.x() + head, tip.y() + head);
  return path;
}

void TSourceEditor::paintEvent(QPaintEvent* event) {
  QsciScintilla::paintEvent(event);
  const std::vector<QPoint> places = LineBreakMarkPlaces();
  if (places.empty()) return;
  const auto height = static_cast<qreal>(SendScintilla(SCI_TEXTHEIGHT, 0UL));
  const auto width = static_cast<qreal>(
      SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), "n"));
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgb(static_cast<QRgb>(prop_.MarkColor & 0xFFFFFF)), 1.0));
  int marginsWidth = 0;
  for (int margin = 0; margin < margins(); ++margin) marginsWidth += marginWidth(margin);
  painter.setClipRect(viewport()->rect().adjusted(marginsWidth, 0, 0, 0));
  for (const QPoint& at : places)
    painter.drawPath(LineBreakMark(lineBreakKind_, QRectF(at.x() + 1, at.y(), width, height)));
}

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
  return keptChanges_ || (editor_ && editor_->HasChanges());
}

void TSourceEditorText::SetModified(bool modified) {
  keptChanges_ = modified;
  if (!modified && editor_) editor_->ClearChanges();
}

}  // namespace tarvel
