#include "app/MessageMarks.h"

#include <QColor>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

#include "app/SourceEditor.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

// Levels 0 to 3: red, orange, yellow-brown, blue.
const QColor kLevelColours[TMessageMarks::kLevels] = {
    QColor(0xE0, 0x00, 0x00), QColor(0xFF, 0x80, 0x00), QColor(0xB0, 0x88, 0x00),
    QColor(0x00, 0x40, 0xFF)};
const QColor kStaleColour(0xA0, 0xA0, 0xA0);

}  // namespace

TMessageMarks::TMessageMarks(TSourceEditor& editor) : QObject(&editor), editor_(editor) {
  DefineIndicators();
  editor_.SendScintilla(QsciScintilla::SCI_SETMOUSEDWELLTIME, kDwellMilliseconds);
  connect(&editor_, &QsciScintilla::SCN_DWELLSTART, this, &TMessageMarks::ShowTip);
  connect(&editor_, &QsciScintilla::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

// Each level has a grey twin that the underlines move to when they go
// stale: changing an indicator's colour instead would make the editor lay
// out and wrap the whole text again (seconds on a long page) at every check
// and at the first edit after it.
void TMessageMarks::DefineIndicators() {
  for (int level = 0; level < kLevels; ++level) {
    for (const int indicator : {kFirstIndicator + level, kFirstIndicator + kLevels + level}) {
      editor_.SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator),
                            static_cast<long>(QsciScintilla::INDIC_SQUIGGLE));
    }
    editor_.SendScintilla(QsciScintilla::SCI_INDICSETFORE,
                          static_cast<unsigned long>(kFirstIndicator + level),
                          kLevelColours[level]);
    editor_.SendScintilla(QsciScintilla::SCI_INDICSETFORE,
                          static_cast<unsigned long>(kFirstIndicator + kLevels + level),
                          kStaleColour);
  }
}

int TMessageMarks::IndicatorOf(int32_t code) {
  const int32_t level = MessageLevel(code);
  return level >= 0 && level < kLevels ? kFirstIndicator + level : -1;
}

int TMessageMarks::StaleIndicatorOf(int32_t code) {
  const int indicator = IndicatorOf(code);
  return indicator < 0 ? -1 : indicator + kLevels;
}

void TMessageMarks::Mark(const THErrors* errors) {
  ClearIndicators();
  marks_.clear();
  stale_ = false;
  const int32_t count = errors != nullptr ? errors->Count() : 0;
  const auto length = static_cast<int32_t>(editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH));
  for (int32_t i = 0; i < count; ++i) {
    const int indicator = IndicatorOf(errors->Codes(i));
    const int32_t from = errors->Positions(i);
    const int32_t to = std::min(length, from + errors->Lengths(i));
    if (indicator < 0 || from < 0 || to <= from) continue;
    marks_.push_back({from, to - from, errors->Messages(i)});
    editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
    editor_.SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from),
                          static_cast<long>(to - from));
  }
}

void TMessageMarks::ClearIndicators() {
  const long length = editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH);
  for (int indicator = kFirstIndicator; indicator < kFirstIndicator + 2 * kLevels; ++indicator) {
    editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
    editor_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, length);
  }
}

// The spans no longer fit the text; where they stood is still worth seeing.
void TMessageMarks::Grey() {
  if (stale_) return;
  stale_ = true;
  for (int level = 0; level < kLevels; ++level)
    MoveUnderlines(kFirstIndicator + level, kFirstIndicator + kLevels + level);
  QToolTip::hideText();
}

// Visits the runs of `from`, each run a message's span or several touching.
void TMessageMarks::MoveUnderlines(int from, int to) {
  const long length = editor_.SendScintilla(QsciScintilla::SCI_GETLENGTH);
  editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, to);
  for (long at = 0; at < length;) {
    const long end = editor_.SendScintilla(QsciScintilla::SCI_INDICATOREND,
                                           static_cast<unsigned long>(from), at);
    if (end <= at) break;  // no run of it at all
    if (editor_.SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, static_cast<unsigned long>(from),
                              at) != 0)
      editor_.SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(at),
                            end - at);
    at = end;
  }
  editor_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, from);
  editor_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, length);
}

QString TMessageMarks::MessagesAt(int position) const {
  if (stale_) return {};
  QStringList messages;
  for (const TMark& mark : marks_)
    if (mark.Position <= position && position < mark.Position + mark.Length)
      messages.append(QString::fromStdString(mark.Message));
  return messages.join(QLatin1Char('\n'));
}

// Plain text made rich, so that a message quoting a tag shows the tag.
void TMessageMarks::ShowTip(int position, int x, int y) {
  const QString messages = MessagesAt(position);
  if (messages.isEmpty()) return;
  QWidget* view = editor_.viewport();
  QToolTip::showText(view->mapToGlobal(QPoint(x, y)), Qt::convertFromPlainText(messages), view);
}

}  // namespace tarvel
