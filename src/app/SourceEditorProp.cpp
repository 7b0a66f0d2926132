// The editor property set on the source editor. What the editor control
// cannot show (the ruler, row numbering of wrapped lines, the line-end
// rules of wrapping, the caret's finer rules) stays in the set unused.
#include <Qsci/qscilexer.h>

#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/Fonts.h"
#include "app/FountainLexer.h"
#include "app/SourceEditor.h"

namespace tarvel {
namespace {

constexpr int kLineNumberMargin = 0;
// The lexer's styles that can hold a font of their own.
constexpr int kStyleCount = 128;
// Font sizes are points of a 96 dpi screen, as the set's design values are.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// What the editor is given of numbers the settings take as typed: enough
// for any real use, and never so much that drawing stalls.
constexpr int kMostPoints = 400;
constexpr int kMostTabWidth = 256;
constexpr int kMostMargin = 200;
constexpr int kMostWrapColumns = 4096;
constexpr int kMostLineNumberColumns = 16;

int MarginLeft(const TEditorProp& prop) { return std::clamp(prop.MarginLeft, 0, kMostMargin); }

QColor ToQColor(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF)); }

QFont PropFont(const TEditorProp& prop) {
  const int points = std::clamp(prop.FontSize, 1, kMostPoints);
  const int pixels = std::max(1, static_cast<int>(std::lround(points * kPixelsPerPoint)));
  QFont font = EditorFont(pixels);
  QStringList families = font.families();
  families.prepend(QString::fromStdString(prop.FontName));
  font.setFamilies(families);
  return font;
}

}  // namespace

void TSourceEditor::ApplyProp(const TEditorProp& prop) {
  const bool rewrap = !SameWrapping(prop_, prop);
  prop_ = prop;
  ApplyFont();
  ApplyLeftbar();
  ApplyCaret();
  // The editor's own "CR LF" boxes would shout, and say CR LF for every
  // file: the marks are drawn over the text instead (paintEvent).
  setEolVisibility(false);
  viewport()->update();
  setSelectionForegroundColor(ToQColor(prop_.SelectedColor));
  setSelectionBackgroundColor(ToQColor(prop_.SelectedBkColor));
  SendScintilla(SCI_SETMARGINLEFT, 0, MarginLeft(prop_));
  ApplyWrapping();
  if (rewrap) ClearUndoKeepingChanges();
}

// A lexer's styles keep their own bold and italic; only family and size
// change.
void TSourceEditor::ApplyFont() {
  const QFont font = PropFont(prop_);
  setFont(font);
  QsciLexer* colouring = lexer();
  if (colouring == nullptr) return;
  colouring->setDefaultFont(font);
  for (int style = 0; style < kStyleCount; ++style) {
    if (colouring->description(style).isEmpty()) continue;
    QFont styled = colouring->font(style);
    styled.setFamilies(font.families());
    styled.setPointSizeF(font.pointSizeF());
    colouring->setFont(styled, style);
  }
}

void TSourceEditor::ApplyLeftbar() {
  setMarginType(kLineNumberMargin, NumberMargin);
  lineNumberDigits_ = -1;  // the set may have changed the columns
  FitLineNumbers();
  setMarginsForegroundColor(ToQColor(prop_.LeftbarColor));
  setMarginsBackgroundColor(ToQColor(prop_.LeftbarBkColor));
}

// LeftbarColumn digits at least, more when the text has more lines, and
// one digit's room spare: the editor draws the numbers a few pixels in
// from the margin's edge.
void TSourceEditor::FitLineNumbers() {
  int digits = 0;
  if (prop_.LeftbarVisible) {
    digits = std::clamp(prop_.LeftbarColumn, 1, kMostLineNumberColumns);
    digits = std::max(digits, static_cast<int>(std::to_string(std::max(lines(), 1)).size()));
  }
  if (digits == lineNumberDigits_) return;
  lineNumberDigits_ = digits;
  if (digits == 0)
    setMarginWidth(kLineNumberMargin, 0);
  else
    setMarginWidth(kLineNumberMargin, QString(digits + 1, QLatin1Char('0')));
  KeepWrapColumn();  // the text area changed its width
}

void TSourceEditor::ApplyCaret() {
  setTabWidth(std::clamp(prop_.TabSpaceCount, 1, kMostTabWidth));
  setIndentationWidth(0);  // the tab width
  setIndentationsUseTabs(!prop_.SoftTab);
  setAutoIndent(prop_.AutoIndent);
  setBackspaceUnindents(prop_.BackSpaceUnIndent);
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, prop_.FreeCaret ? SCVS_USERACCESSIBLE : SCVS_NONE);
}

// Japanese text has no blanks to break at: without WordBreak any character
// may end a row.
void TSourceEditor::ApplyWrapping() {
  if (!prop_.WordWrap)
    setWrapMode(WrapNone);
  else
    setWrapMode(prop_.WordBreak ? WrapWord : WrapCharacter);
  // QScintilla keeps the layout of every line while wrapping, and the
  // editor control then visits each of them at every change (a 20 MB page
  // has 186,000); the rows on screen are all that drawing needs.
  SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
  if (auto* colouring = qobject_cast<TFountainLexer*>(lexer())) colouring->WrapModeChanged();
  KeepWrapColumn();
}

// The editor wraps at its right edge; a right margin moves that edge to
// WrapByte columns of the font's half-width characters, where full-width
// characters take two.
void TSourceEditor::KeepWrapColumn() {
  int margin = 0;
  if (prop_.WordWrap && prop_.WrapByte > 0) {
    int textWidth = viewport()->width() - MarginLeft(prop_);
    const auto margins = static_cast<int>(SendScintilla(SCI_GETMARGINS));
    for (int n = 0; n < margins; ++n)
      textWidth -=
          static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(n)));
    const std::string columns(static_cast<size_t>(std::min(prop_.WrapByte, kMostWrapColumns)), '0');
    const auto width =
        static_cast<int>(SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, columns.c_str()));
    // The editor keeps about a character free at the end of a row.
    margin = std::max(0, textWidth - width - width / static_cast<int>(columns.size()));
  }
  SendScintilla(SCI_SETMARGINRIGHT, 0, margin);
}

void TSourceEditor::resizeEvent(QResizeEvent* event) {
  QsciScintilla::resizeEvent(event);
  KeepWrapColumn();
}

// The editor forgets that it was changed when its undo history goes; the
// flag keeps it, so that closing still asks and saving still writes.
void TSourceEditor::ClearUndoKeepingChanges() {
  if (isModified()) changesBeyondUndo_ = true;
  SendScintilla(SCI_EMPTYUNDOBUFFER);
}

}  // namespace tarvel
