// The source editor of a tab page: a QScintilla editor in UTF-8 with CR LF
// line breaks, so that its positions are the byte offsets the checker
// reports, and the record's view of it (TTextEditor).
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <string>
#include <string_view>

#include "files/TextEditor.h"

class QMenu;

namespace tarvel {

class TSourceEditor : public QsciScintilla {
  Q_OBJECT

 public:
  // `popup` is the context menu (the window's PopupMenuEditor).
  TSourceEditor(QMenu* popup, QWidget* parent);

  // The text as bytes, and replaced without an undo step.
  std::string Bytes() const;
  void SetBytes(std::string_view text);

  // Selects `length` bytes from `position` with the caret at the start, and
  // scrolls the caret row to the middle of the rows shown.
  void SelectSpan(int position, int length);
  int CaretRow() const;
  int RowsShown() const;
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
