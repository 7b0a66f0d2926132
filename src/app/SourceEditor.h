// The source editor of a tab page: a QScintilla editor in UTF-8 with CR LF
// line breaks, so that its positions are the byte offsets the checker
// reports, and the record's view of it (TTextEditor).
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defs/EditorProp.h"
#include "files/CharCode.h"
#include "files/TextEditor.h"
#include "parse/LineCounter.h"
#include "parse/TextSearch.h"

class QMenu;

namespace tarvel {

class TSourceEditor : public QsciScintilla {
  Q_OBJECT

 public:
  // `popup` is the context menu (the window's PopupMenuEditor). The editor
  // starts with the built-in values of the property set.
  TSourceEditor(QMenu* popup, QWidget* parent);

  // Takes what the editor can show of `prop` (the rest is kept for later
  // use). A change of wrapping clears the undo history.
  void ApplyProp(const TEditorProp& prop);
  const TEditorProp& Prop() const { return prop_; }
  // The modified flag, kept also when the undo history that held the
  // changes was cleared.
  bool HasChanges() const { return changesBeyondUndo_ || isModified(); }
  void ClearChanges();

  // The text as bytes, and replaced without an undo step.
  std::string Bytes() const;
  void SetBytes(std::string_view text);

  // The line breaks the file had when read, which the marks at the line
  // ends show; a file without any is saved with CR LF.
  void SetLineBreakKind(TLineBreakKind kind);
  TLineBreakKind LineBreakKind() const { return lineBreakKind_; }
  // Where the marks of the lines shown stand: the end of each line with a
  // line break, in the viewport's coordinates. None while the settings
  // hide them.
  std::vector<QPoint> LineBreakMarkPlaces() const;
  // The mark of a kind, drawn into `room` (a character cell).
  static QPainterPath LineBreakMark(TLineBreakKind kind, const QRectF& room);

  // The text without a copy; valid until the next change.
  std::string_view View() const;
  // The selection, and selecting a range with the caret at its end,
  // scrolled into view.
  TTextRange Selection() const;
  void SelectRange(TTextRange range);
  // Replaces `range` by `text` as one undo step.
  void ReplaceRange(TTextRange range, std::string_view text);
  // Where the caret stands, and putting it at a place (a line or column
  // beyond the text's stands at its end) with its row in the middle.
  TTextPlace CaretPlace() const;
  void GoToPlace(TTextPlace place);

  // Selects `length` bytes from `position` with the caret at the start, and
  // scrolls the caret row to the middle of the rows shown.
  void SelectSpan(int position, int length);
  // Rows as the editor shows them: a wrapped line takes several. The
  // caret's row counted from the text's first, the number shown at once,
  // and the caret row's place in the editor's own coordinates.
  int CaretRow() const;
  int RowsShown() const;
  QRect CaretRowRect() const;
  // Scrolls so that the caret row is the `rowOnScreen`-th row shown, as
  // far as the text's start allows.
  void ScrollCaretRowTo(int rowOnScreen);

  // What a drop of `text` at `position` does. Text from elsewhere (`own`
  // false) is inserted there, replacing nothing. This editor's own
  // selection is moved there, or copied with `copy` (Ctrl held); dropped
  // onto itself it is only deselected. The dropped text ends up selected.
  void DropText(int position, std::string_view text, bool own, bool copy);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
  // Runs `drag`, which holds the drag loop of this editor's selection: no
  // text is removed unless the drop lands in this editor.
  void RunOwnDrag(const std::function<void()>& drag);

 private:
  // Where the caret stood when a drag from elsewhere came in.
  struct TSavedCaret {
    long Anchor = 0;
    long Position = 0;
    bool HadFocus = false;
  };

  void ApplyFont();
  void ApplyLeftbar();
  // The line-number margin as wide as the highest line number needs.
  void FitLineNumbers();
  void ApplyCaret();
  void ApplyWrapping();
  // Wraps at WrapByte columns when the window is wider than that.
  void KeepWrapColumn();
  void ClearUndoKeepingChanges();

  int PositionAt(const QPointF& point) const;
  bool DropsOntoSelection(int position, bool moving) const;
  void InsertDropped(int position, std::string_view text);
  void MoveSelection(int position, std::string_view text);
  void FollowDrag(QDragMoveEvent& event);
  void RestoreCaret();

  // A drag of this editor's selection under way: whether the editor
  // control has started it (asking for its data), and whether it was
  // dropped here.
  struct TOwnDrag {
    bool Started = false;
    bool DroppedHere = false;
  };

  // Set by a press inside the selection, where the editor's own drag
  // starts; read while the mouse moves.
  bool pressedInSelection_ = false;
  mutable std::optional<TOwnDrag> ownDrag_;
  std::optional<TSavedCaret> foreignDrag_;
  TEditorProp prop_;
  bool changesBeyondUndo_ = false;
  int lineNumberDigits_ = -1;
  TLineBreakKind lineBreakKind_ = lbCRLF;
};

// Colours an HTML source as it is typed.
void AttachLexer(QsciScintilla* editor);

// What a text record holds while its source is open. The editor widget
// belongs to its tab page; the record lets it go when it closes.
class TSourceEditorText final : public TTextEditor {
 public:
  explicit TSourceEditorText(TSourceEditor* editor) : editor_(editor) {}
  ~TSourceEditorText() override;
  TSourceEditorText(const TSourceEditorText&) = delete;
  TSourceEditorText& operator=(const TSourceEditorText&) = delete;

  void SetText(std::string_view text) override;
  std::string GetText() const override;
  // The editor's own flag, or set since SetModified(true): the editor cannot
  // be told that a text it was given holds changes.
  bool Modified() const override;
  void SetModified(bool modified) override;

  TSourceEditor* Editor() const { return editor_; }

 private:
  QPointer<TSourceEditor> editor_;
  bool keptChanges_ = false;
};

}  // namespace tarvel
