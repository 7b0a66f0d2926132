#include "app/FountainLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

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

// In a long row styling starts again after an edit at the last resume
// point (see TResumePoint) at least kResumeMargin bytes before it, more
// than the scanners look ahead past a token (a bracket's mark, a URL's
// scheme), and stops at the first one after it where the state is the one
// the same point had before. The points stand about kPointSpacing apart.
constexpr long kPointSpacing = 4096;
constexpr long kResumeMargin = 256;

// A token's end where a blank or "<" follows, which no scanner reads as
// part of a mail address, so that no token before it depends on the text
// after it.
bool ResumesBefore(char c) { return c == ' ' || c == '\t' || c == '<'; }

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
void CutRunsIntoPieces(std::string_view text, std::span<char> styles, bool atWords) {
  for (size_t run = 0; run < styles.size();) {
    const char style = styles[run];
    size_t runEnd = run + 1;
    while (runEnd < styles.size() && styles[runEnd] == style) ++runEnd;
    bool twin = false;
    for (size_t piece = run; piece < runEnd; twin = !twin) {
      const size_t end = PieceEnd(text, piece, runEnd, atWords);
      if (twin) std::fill(styles.begin() + piece, styles.begin() + end, style + kTwinOffset);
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
  longRow_ = {};
  changeStart_ = kNoEdit;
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
    ShiftLongRow(position, length, 0);
  } else if ((modificationType & QsciScintillaBase::SC_MOD_DELETETEXT) != 0) {
    if (validEnd_ > position) validEnd_ = std::max<long>(position, validEnd_ - length);
    if (dirtyEnd_ > position) dirtyEnd_ = std::max<long>(position, dirtyEnd_ - length);
    dirtyEnd_ = std::max<long>(dirtyEnd_, position);
    ShiftLongRow(position, 0, length);
  } else {
    return;
  }
  changeStart_ = changeStart_ == kNoEdit ? position : std::min<long>(changeStart_, position);
  StyleLongRowNow(position);
}

// The editor lays a changed row out again before it asks for styles, and
// again once they differ from those it laid out with; for a long row each
// is a large part of a keystroke's time. So an edit restyles its row at
// once when the row is long and the rows before it are styled, but only
// the first edit of a command: the others (as of a replacement of all
// matches) wait for the editor to ask.
void TFountainLexer::StyleLongRowNow(long position) {
  if (styledAtOnce_) return;
  const long line =
      Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long rowStart = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  const long rowEnd = Send(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
  if (rowEnd - rowStart <= kLongRow || Send(QsciScintillaBase::SCI_GETENDSTYLED) < rowStart) return;
  styleText(static_cast<int>(rowStart), static_cast<int>(rowEnd));
  styledAtOnce_ = true;
  QTimer::singleShot(0, this, [this] { styledAtOnce_ = false; });
}

// The places after an insertion move on, those after a deletion back; a
// place inside deleted text is gone.
void TFountainLexer::ShiftLongRow(long position, long inserted, long deleted) {
  const auto shift = [&](long& place) {
    if (place <= position) return true;
    if (place < position + deleted) return false;
    place += inserted - deleted;
    return true;
  };
  if (!shift(longRow_.Start)) {
    longRow_ = {};
    return;
  }
  std::erase_if(longRow_.Points, [&](TResumePoint& point) { return !shift(point.Position); });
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
    if (rowEnd - rowStart > kLongRow)
      StyleLongRow(rowStart, rowEnd - rowStart, state, before);
    else
      StyleRow(rowStart, rowEnd - rowStart, state);
    const int32_t after = state.Encode();
    Send(QsciScintillaBase::SCI_SETLINESTATE, line, after);
    const bool asBefore = before == after && rowStart > dirtyEnd_;
    if (rowEnd > dirtyEnd_ || rowEnd == length) dirtyEnd_ = changeStart_ = kNoEdit;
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
  Send(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(length),
       reinterpret_cast<long>(styles_.data()));
  ++rowsStyled_;
  bytesStyled_ += length;
}

// Styles the part of the row from the resume point before the change to
// the first point after it that has its earlier state (the rest of the row
// then colours as it did, and ends in `oldEndState`), or to the row's end.
// Resume points stand where a run of one style ends, so the pieces are cut
// as in the whole row styled afresh.
void TFountainLexer::StyleLongRow(long rowStart, long length, TFountainRowState& state,
                                  int32_t oldEndState) {
  const std::string_view row(
      reinterpret_cast<const char*>(Send(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                         static_cast<unsigned long>(rowStart), length)),
      static_cast<size_t>(length));
  std::vector<TResumePoint> points;
  std::vector<TResumePoint> stops;
  long from = 0;
  TFountainRowState resumeState = state;
  if (longRow_.Start == rowStart && longRow_.StartState == state) {
    for (const TResumePoint& point : longRow_.Points) {
      if (point.Position >= rowStart + length) break;
      if (changeStart_ != kNoEdit && point.Position + kResumeMargin <= changeStart_) {
        points.push_back(point);
        from = point.Position - rowStart;
        resumeState = point.State;
      } else if (point.Position > dirtyEnd_) {
        stops.push_back(point);
      }
    }
  }
  longRow_ = {rowStart, state, {}};
  styles_.assign(static_cast<size_t>(length - from), static_cast<char>(kNormalStyle));
  parser_.NewRow(row.substr(static_cast<size_t>(from)), resumeState);
  // The token before, whose end may become a resume point once the style
  // after it is known.
  struct {
    long End = -1;
    TFountainRowState State;
    char Style = 0;
    bool BeforeBlankOrTag = false;
  } last;
  long end = length;
  auto stop = stops.begin();
  while (parser_.ReadToken()) {
    const char style = static_cast<char>(parser_.TokenColor() + 1);
    std::memset(styles_.data() + parser_.TokenStart(), style, parser_.TokenLength());
    const long tokenStart = from + static_cast<long>(parser_.TokenStart());
    const bool runEnds = tokenStart > last.End ? last.Style != kNormalStyle : style != last.Style;
    if (last.BeforeBlankOrTag && runEnds) {
      const TResumePoint point{rowStart + last.End, last.State};
      while (stop != stops.end() && stop->Position < point.Position) ++stop;
      if (stop != stops.end() && stop->Position == point.Position && stop->State == point.State) {
        end = last.End;
        break;
      }
      if (point.Position - (points.empty() ? rowStart : points.back().Position) >= kPointSpacing)
        points.push_back(point);
    }
    last.End = tokenStart + static_cast<long>(parser_.TokenLength());
    last.State = parser_.RowState();
    last.Style = style;
    last.BeforeBlankOrTag = last.End < length && ResumesBefore(row[static_cast<size_t>(last.End)]);
  }
  if (end < length) {
    points.insert(points.end(), stop, stops.end());
    state = TFountainRowState::Decode(oldEndState);
  } else {
    state = parser_.RowState();
  }
  longRow_.Points = std::move(points);
  cutAtWords_ = WrapsAtWords();
  const auto styled = static_cast<size_t>(end - from);
  CutRunsIntoPieces(row.substr(static_cast<size_t>(from), styled),
                    std::span<char>(styles_).first(styled), *cutAtWords_);
  FitPositionCache(length);
  Send(QsciScintillaBase::SCI_STARTSTYLING, rowStart + from);
  Send(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(styled),
       reinterpret_cast<long>(styles_.data()));
  Send(QsciScintillaBase::SCI_STARTSTYLING, rowStart + length);
  ++rowsStyled_;
  bytesStyled_ += end - from;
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
  longRow_ = {};
  validEnd_ = 0;
  dirtyEnd_ = Send(QsciScintillaBase::SCI_GETLENGTH);
  Send(QsciScintillaBase::SCI_STARTSTYLING, 0);
}

void TFountainLexer::FitPositionCache(long rowLength) {
  const size_t wanted = std::clamp(std::bit_ceil(static_cast<size_t>(rowLength) / 16),
                                   kLeastPositionCache, kMostPositionCache);
  if (wanted <= positionCacheSize_) return;
  positionCacheSize_ = wanted;
  Send(QsciScintillaBase::SCI_SETPOSITIONCACHE, static_cast<unsigned long>(wanted));
}

long TFountainLexer::Send(unsigned int message, unsigned long wParam, long lParam) const {
  return editor()->SendScintilla(message, wParam, lParam);
}

}  // namespace tarvel
