#include "app/FountainLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <bit>
#include <cstring>

#include "app/Fonts.h"

namespace tarvel {
namespace {

// The editor font's default size: 10 points, 13 pixels high.
constexpr int kEditorPixelSize = 13;

// Style 0 is the normal text; colour item i of the scheme is style i + 1.
constexpr int kNormalStyle = 0;

// dirtyEnd_ when no edit waits for its restyling.
constexpr long kNoEdit = -1;

// Every style has a twin of the same look at this offset, below the
// editor's predefined styles' numbers 32-39 doubled.
constexpr int kTwinOffset = 64;

// The editor lays a row out in pieces cut at style changes, and its
// position cache keeps the widths of pieces under 30 bytes only. In a row
// longer than kLongRow each run of one style is cut into pieces of
// kPieceLength that alternate with the twin style, so that laying the row
// out again after an edit finds almost every piece in the cache.
constexpr long kLongRow = 2048;
constexpr size_t kPieceLength = 24;
// The position cache's entries for a long row: one for every 16 bytes, as
// a power of two between the editor's own size and the largest.
constexpr size_t kLeastPositionCache = 1024;
constexpr size_t kMostPositionCache = size_t{1} << 18;

int BaseStyle(int style) {
  return style >= kTwinOffset && style < 2 * kTwinOffset ? style - kTwinOffset : style;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the piece from `piece` ends: kPieceLength on, moved back to the
// start of a character. An editor that wraps at words may also break a row
// where the style changes, so there a piece ends only where a word starts
// after blanks, the editor's own breaks; on at the next one when the
// piece's stretch has none.
size_t PieceEnd(std::string_view text, size_t piece, size_t runEnd, bool atWords) {
  size_t end = std::min(piece + kPieceLength, runEnd);
  if (end == runEnd) return end;
  const auto cuttable = [&](size_t at) {
    return atWords ? IsBlank(text[at - 1]) && !IsBlank(text[at]) : !IsUtf8Continuation(text[at]);
  };
  for (size_t back = end; back > piece; --back)
    if (cuttable(back)) return back;
  while (end < runEnd && !cuttable(end)) ++end;
  return end;
}

// The cuts are counted from each run's start, so that an edit moves the
// cuts of its own run only.
void CutRunsIntoPieces(std::string_view text, std::string& styles, bool atWords) {
  for (size_t run = 0; run < styles.size();) {
    const char style = styles[run];
    const size_t runEnd = std::min(styles.find_first_not_of(style, run), styles.size());
    bool twin = false;
    for (size_t piece = run; piece < runEnd; twin = !twin) {
      const size_t end = PieceEnd(text, piece, runEnd, atWords);
      if (twin) std::memset(styles.data() + piece, style + kTwinOffset, end - piece);
      piece = end;
    }
    run = runEnd;
  }
}

const THTMLBaseFountain& Fountain() { return HTMLBaseFountain1(); }

// The scheme's colour of a style; nullptr for the normal text and for
// styles beyond the scheme's.
const TFountainColor* ColorOfStyle(int style) {
  style = BaseStyle(style);
  if (style <= kNormalStyle || style > Fountain().ColorItemCount()) return nullptr;
  return &Fountain().ColorItem(style - 1);
}

QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Names of the colour items, for the style descriptions.
constexpr const char* kItemNames[] = {"Reserve",  "Ampersand",    "Mail",
                                      "Str",      "TagAttribute", "TagAttributeValue",
                                      "TagColor", "TagElement",   "Url"};

}  // namespace

TFountainLexer::TFountainLexer(QObject* parent) : QsciLexerCustom(parent), parser_(Fountain()) {
  setDefaultFont(EditorFont(kEditorPixelSize));
}

const char* TFountainLexer::language() const { return "HTML"; }

QString TFountainLexer::description(int style) const {
  style = BaseStyle(style);
  if (style == kNormalStyle) return QStringLiteral("Default");
  if (ColorOfStyle(style) == nullptr) return {};
  const int item = style - 1;
  if (item < ciBracket) return QString::fromLatin1(kItemNames[item]);
  const TFountainBracket& bracket = Fountain().Brackets[static_cast<size_t>(item - ciBracket)];
  return QString::fromStdString(bracket.LeftBracket + " " + bracket.RightBracket);
}

QColor TFountainLexer::defaultColor(int style) const {
  const TFountainColor* color = ColorOfStyle(style);
  if (color == nullptr || color->Color == clNone)
    return QApplication::palette().color(QPalette::WindowText);
  return ToQColor(color->Color);
}

QFont TFountainLexer::defaultFont(int style) const {
  QFont font = QsciLexerCustom::defaultFont(style);
  const TFountainColor* color = ColorOfStyle(style);
  if (color != nullptr) {
    font.setBold((color->Style & fsBold) != 0);
    font.setItalic((color->Style & fsItalic) != 0);
    font.setUnderline((color->Style & fsUnderline) != 0);
    font.setStrikeOut((color->Style & fsStrikeOut) != 0);
  }
  return font;
}

QColor TFountainLexer::defaultPaper(int style) const {
  const TFountainColor* color = ColorOfStyle(style);
  if (color == nullptr || color->BkColor == clNone) return QsciLexerCustom::defaultPaper(style);
  return ToQColor(color->BkColor);
}

void TFountainLexer::setEditor(QsciScintilla* editor) {
  if (this->editor() != nullptr) disconnect(this->editor(), nullptr, this, nullptr);
  QsciLexerCustom::setEditor(editor);
  if (editor == nullptr) return;
  // A text that is there already has never been styled by this lexer.
  validEnd_ = 0;
  dirtyEnd_ = Send(QsciScintillaBase::SCI_GETLENGTH);
  connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int modificationType, const char*, int length, int, int, int, int,
                 int, int) { TextModified(position, modificationType, length); });
}

// Keeps both marks on the text they stood after; the changed text is dirty.
void TFountainLexer::TextModified(int position, int modificationType, int length) {
  if ((modificationType & QsciScintillaBase::SC_MOD_INSERTTEXT) != 0) {
    if (validEnd_ > position) validEnd_ += length;
    if (dirtyEnd_ > position) dirtyEnd_ += length;
    dirtyEnd_ = std::max<long>(dirtyEnd_, position + length);
  } else if ((modificationType & QsciScintillaBase::SC_MOD_DELETETEXT) != 0) {
    if (validEnd_ > position) validEnd_ = std::max<long>(position, validEnd_ - length);
    if (dirtyEnd_ > position) dirtyEnd_ = std::max<long>(position, dirtyEnd_ - length);
    dirtyEnd_ = std::max<long>(dirtyEnd_, position);
  }
}

// A row that begins after the changed text has the line state of the same
// row before the edit; when its new end state is that one, the rows after it
// keep their styles, up to where they were valid.
void TFountainLexer::styleText(int start, int end) {
  if (editor() == nullptr) return;
  const long length = Send(QsciScintillaBase::SCI_GETLENGTH);
  const long lines = Send(QsciScintillaBase::SCI_GETLINECOUNT);
  long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  TFountainRowState state = TFountainRowState::Decode(
      line > 0 ? static_cast<int32_t>(Send(QsciScintillaBase::SCI_GETLINESTATE, line - 1)) : 0);
  long rowStart = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  Send(QsciScintillaBase::SCI_STARTSTYLING, rowStart);
  while (rowStart < length) {
    const long rowEnd =
        line + 1 < lines ? Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1) : length;
    const auto before = static_cast<int32_t>(Send(QsciScintillaBase::SCI_GETLINESTATE, line));
    StyleRow(rowStart, rowEnd - rowStart, state);
    const int32_t after = state.Encode();
    Send(QsciScintillaBase::SCI_SETLINESTATE, line, after);
    const bool asBefore = before == after && rowStart > dirtyEnd_;
    if (rowEnd > dirtyEnd_ || rowEnd == length) dirtyEnd_ = kNoEdit;
    if (asBefore && validEnd_ >= end) {
      Send(QsciScintillaBase::SCI_STARTSTYLING, std::min(validEnd_, length));
      return;
    }
    if (rowEnd >= end) {
      validEnd_ = asBefore ? std::max(validEnd_, rowEnd) : rowEnd;
      return;
    }
    rowStart = rowEnd;
    ++line;
  }
  validEnd_ = length;
}

void TFountainLexer::StyleRow(long rowStart, long length, TFountainRowState& state) {
  const char* text = reinterpret_cast<const char*>(
      Send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(rowStart), length));
  styles_.assign(static_cast<size_t>(length), static_cast<char>(kNormalStyle));
  parser_.NewRow(std::string_view(text, static_cast<size_t>(length)), state);
  while (parser_.ReadToken()) {
    const char style = static_cast<char>(parser_.TokenColor() + 1);
    std::memset(styles_.data() + parser_.TokenStart(), style, parser_.TokenLength());
  }
  state = parser_.RowState();
  if (length > kLongRow) {
    cutAtWords_ = WrapsAtWords();
    CutRunsIntoPieces(std::string_view(text, static_cast<size_t>(length)), styles_, *cutAtWords_);
    FitPositionCache(length);
  }
  Send(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(length),
       reinterpret_cast<long>(styles_.data()));
  ++rowsStyled_;
}

bool TFountainLexer::WrapsAtWords() const {
  const long mode = Send(QsciScintillaBase::SCI_GETWRAPMODE);
  return mode != QsciScintillaBase::SC_WRAP_NONE && mode != QsciScintillaBase::SC_WRAP_CHAR;
}

// Styled again as after the lexer was attached: from the text's start, as
// far as it is shown.
void TFountainLexer::WrapModeChanged() {
  if (!cutAtWords_ || *cutAtWords_ == WrapsAtWords()) return;
  cutAtWords_.reset();
  validEnd_ = 0;
  dirtyEnd_ = Send(QsciScintillaBase::SCI_GETLENGTH);
  Send(QsciScintillaBase::SCI_STARTSTYLING, 0);
}

void TFountainLexer::FitPositionCache(long rowLength) {
  const size_t wanted =
      std::clamp(std::bit_ceil(static_cast<size_t>(rowLength) / 16), kLeastPositionCache,
                 kMostPositionCache);
  if (wanted <= positionCacheSize_) return;
  positionCacheSize_ = wanted;
  Send(QsciScintillaBase::SCI_SETPOSITIONCACHE, static_cast<unsigned long>(wanted));
}

long TFountainLexer::Send(unsigned int message, unsigned long wParam, long lParam) const {
  return editor()->SendScintilla(message, wParam, lParam);
}

}  // namespace tarvel
