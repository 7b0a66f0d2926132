// Drag and drop in the source editor. The editor's own dragging of a
// selection moves it (copies it with Ctrl) inside the editor; text dragged
// in from another program is inserted where it is dropped, with the caret
// following the mouse meanwhile; dropped files change nothing.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "app/SourceEditor.h"
#include "files/CharCode.h"

namespace tarvel {
namespace {

bool CtrlHeld(const QDropEvent& event) { return event.modifiers() & Qt::ControlModifier; }

}  // namespace

void TSourceEditor::DropText(int position, std::string_view text, bool own, bool copy) {
  if (own && DropsOntoSelection(position, !copy)) {
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    return;
  }
  if (own && !copy)
    MoveSelection(position, text);
  else
    InsertDropped(position, text);
}

// Moving a selection to one of its own edges leaves the text as it is;
// a copy there is a copy beside it.
bool TSourceEditor::DropsOntoSelection(int position, bool moving) const {
  const long start = SendScintilla(SCI_GETSELECTIONSTART);
  const long end = SendScintilla(SCI_GETSELECTIONEND);
  return moving ? start <= position && position <= end : start < position && position < end;
}

void TSourceEditor::InsertDropped(int position, std::string_view text) {
  const std::string terminated(text);
  SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(position), terminated.c_str());
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position),
                static_cast<long>(position + static_cast<long>(text.size())));
}

// One undo step, as the move is one command to the user.
void TSourceEditor::MoveSelection(int position, std::string_view text) {
  const long start = SendScintilla(SCI_GETSELECTIONSTART);
  const long end = SendScintilla(SCI_GETSELECTIONEND);
  const long target = position > end ? position - (end - start) : position;
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
  InsertDropped(static_cast<int>(target), text);
  SendScintilla(SCI_ENDUNDOACTION);
}

int TSourceEditor::PositionAt(const QPointF& point) const {
  const QPoint at = point.toPoint();
  return static_cast<int>(SendScintilla(SCI_POSITIONFROMPOINT,
                                        static_cast<unsigned long>(std::max(at.x(), 0)),
                                        static_cast<long>(std::max(at.y(), 0))));
}

// Whether the press may start the editor's own drag: generously inside, so
// that every drag of the selection runs as RunOwnDrag.
void TSourceEditor::mousePressEvent(QMouseEvent* event) {
  const int at = PositionAt(event->position());
  pressedInSelection_ = event->button() == Qt::LeftButton && hasSelectedText() &&
                        SendScintilla(SCI_GETSELECTIONSTART) <= at &&
                        at <= SendScintilla(SCI_GETSELECTIONEND);
  // Without drag-and-drop editing a press in the selection only places the
  // caret.
  if (pressedInSelection_ && !prop_.SelMove) {
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
    pressedInSelection_ = false;
  }
  QsciScintilla::mousePressEvent(event);
}

// The editor starts its drag, and runs it to its end, inside the move.
void TSourceEditor::mouseMoveEvent(QMouseEvent* event) {
  if (pressedInSelection_ && (event->buttons() & Qt::LeftButton))
    RunOwnDrag([this, event] { QsciScintilla::mouseMoveEvent(event); });
  else
    QsciScintilla::mouseMoveEvent(event);
}

// The editor control removes the selection when its drag ends as a move to
// anywhere but itself, as another program may report for any data. The
// text is read-only meanwhile, so only a drop here changes it (dropEvent
// lifts the lock); and a drag that ended elsewhere leaves the selection
// as it was before the press.
void TSourceEditor::RunOwnDrag(const std::function<void()>& drag) {
  const long anchor = SendScintilla(SCI_GETANCHOR);
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long readOnly = SendScintilla(SCI_GETREADONLY);
  ownDrag_ = TOwnDrag{};
  SendScintilla(SCI_SETREADONLY, 1UL);
  drag();
  SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
  if (ownDrag_->Started && !ownDrag_->DroppedHere)
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
  ownDrag_.reset();
}

// What a drag carries is plain text, for this editor and any other program
// alike; the clipboard takes the editor's own types.
QMimeData* TSourceEditor::toMimeData(const QByteArray& text, bool rectangular) const {
  QMimeData* mime = QsciScintilla::toMimeData(text, rectangular);
  if (!ownDrag_) return mime;
  ownDrag_->Started = true;
  auto* plain = new QMimeData;
  plain->setText(mime->text());
  delete mime;
  return plain;
}

// A block of columns dragged here keeps its shape, which plain text does
// not carry.
QByteArray TSourceEditor::fromMimeData(const QMimeData* source, bool& rectangular) const {
  QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
  if (ownDrag_) rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
  return text;
}

void TSourceEditor::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (event->source() != this && (mime->hasUrls() || canInsertFromMimeData(mime)))
    foreignDrag_ =
        TSavedCaret{SendScintilla(SCI_GETANCHOR), SendScintilla(SCI_GETCURRENTPOS), hasFocus()};
  dragMoveEvent(event);
}

// Files are taken with the copy cursor, though their drop changes nothing.
void TSourceEditor::dragMoveEvent(QDragMoveEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!mime->hasUrls() && !canInsertFromMimeData(mime)) {
    event->ignore();
    return;
  }
  if (event->source() != this) {
    FollowDrag(*event);
    return;
  }
  QsciScintilla::dragMoveEvent(event);  // its drop caret shows where the text goes
  event->setDropAction(CtrlHeld(*event) ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

void TSourceEditor::FollowDrag(QDragMoveEvent& event) {
  setFocus(Qt::OtherFocusReason);
  SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(PositionAt(event.position())));
  event.setDropAction(Qt::CopyAction);
  event.accept();
}

void TSourceEditor::dragLeaveEvent(QDragLeaveEvent* event) {
  QsciScintilla::dragLeaveEvent(event);
  RestoreCaret();
}

void TSourceEditor::RestoreCaret() {
  if (!foreignDrag_) return;
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(foreignDrag_->Anchor),
                foreignDrag_->Position);
  if (!foreignDrag_->HadFocus) clearFocus();
  foreignDrag_.reset();
}

void TSourceEditor::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  const bool own = event->source() == this && ownDrag_;
  if (!own && (mime->hasUrls() || !canInsertFromMimeData(mime))) {
    RestoreCaret();
    event->ignore();  // dropped files are refused
    return;
  }
  if (own) {
    ownDrag_->DroppedHere = true;
    SendScintilla(SCI_SETREADONLY, 0UL);  // RunOwnDrag locks it again
  }
  if (own && SendScintilla(SCI_SELECTIONISRECTANGLE) != 0) {
    QsciScintilla::dropEvent(event);  // a block of columns moves the editor's way
    return;
  }
  foreignDrag_.reset();
  bool rectangular = false;
  QByteArray text = fromMimeData(mime, rectangular);
  if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text.truncate(nul);
  // Reported as a copy, as the move is done here: the drag's end must not
  // clear the selection once more.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  DropText(PositionAt(event->position()),
           ConvertLineBreak(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                            lbCRLF),
           own, CtrlHeld(*event));
}

}  // namespace tarvel
