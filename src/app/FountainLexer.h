// The source editor's HTML colouring: a QScintilla lexer over the core's
// row tokenizer THTMLBaseFountainParser, coloured by HTMLBaseFountain1.
//
// Each row's end state is kept as the row's line state. After an edit the
// rows are restyled from the changed one on, and the restyling stops at the
// first row after the changed text whose end state is the one it had
// before, since every row after it then colours as it did; so a keystroke in
// a large page costs a few rows, not the page.
//
// In a very long row each run of one style is cut into short pieces that
// alternate with a twin style of the same look (style + 64), so that the
// editor's position cache holds the row's widths (see FountainLexer.cpp).
#pragma once

#include <Qsci/qscilexercustom.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/HTMLBaseFountain.h"

class QsciScintilla;

namespace tarvel {

class TFountainLexer : public QsciLexerCustom {
  Q_OBJECT

 public:
  explicit TFountainLexer(QObject* parent = nullptr);

  const char* language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QFont defaultFont(int style) const override;
  QColor defaultPaper(int style) const override;
  void setEditor(QsciScintilla* editor) override;
  void styleText(int start, int end) override;

  // Long rows are cut into pieces where the editor's wrap mode allows a
  // break anyway; after a change of it they are styled again.
  void WrapModeChanged();

  // The rows and bytes styled since the lexer was made, for measuring.
  int64_t RowsStyled() const { return rowsStyled_; }
  int64_t BytesStyled() const { return bytesStyled_; }

 private:
  // A place in a long row where styling may start again: a token's end, as
  // a position in the text, and the tokenizer's state there.
  struct TResumePoint {
    long Position;
    TFountainRowState State;
  };
  // The long row styled last: where it starts, the state it starts in and
  // its resume points in order.
  struct TLongRow {
    long Start = -1;
    TFountainRowState StartState;
    std::vector<TResumePoint> Points;
  };

  // Styles one row in `state`, which it leaves as the row's end state.
  void StyleRow(long rowStart, long length, TFountainRowState& state);
  void StyleLongRow(long rowStart, long length, TFountainRowState& state, int32_t oldEndState);
  void ShiftLongRow(long position, long inserted, long deleted);
  void StyleLongRowNow(long position);
  bool WrapsAtWords() const;
  // Makes the editor's position cache large enough for a row of that length.
  void FitPositionCache(long rowLength);
  void TextModified(int position, int modificationType, int length);
  long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

  THTMLBaseFountainParser parser_;
  std::string styles_;  // the style bytes of the row being styled
  // The styling is as it should be before validEnd_, apart from the rows
  // that an edit touched: those up to dirtyEnd_.
  long validEnd_ = 0;
  long dirtyEnd_ = -1;
  // Where the earliest edit since the last styling began.
  long changeStart_ = -1;
  TLongRow longRow_;
  // Set when an edit restyled its row at once, until the program is idle.
  bool styledAtOnce_ = false;
  int64_t rowsStyled_ = 0;
  int64_t bytesStyled_ = 0;
  size_t positionCacheSize_ = 0;
  // Whether the long rows styled were cut for wrapping at words; none when
  // no row was cut.
  std::optional<bool> cutAtWords_;
};

}  // namespace tarvel
