#include "app/SourceStatus.h"

#include <string>

#include "app/AppMessages.h"
#include "app/QtText.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "files/HFile.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

std::string_view LineBreakName(TLineBreakKind kind) {
  switch (kind) {
    case lbLF: return "LF";
    case lbCR: return "CR";
    default: return "CR+LF";  // also for a file without one: the save writes CR LF
  }
}

}  // namespace

TSourceStatus::TSourceStatus(std::function<TSourcePage*()> shownPage, QWidget* parent)
    : QLabel(parent), shownPage_(std::move(shownPage)) {
  setObjectName(QStringLiteral("SourceStatus"));
}

void TSourceStatus::Follow() {
  disconnect(caretMoved_);
  disconnect(modification_);
  followed_ = shownPage_();
  if (followed_ != nullptr) {
    TSourceEditor* editor = followed_->Editor();
    caretMoved_ =
        connect(editor, &QsciScintilla::cursorPositionChanged, this, &TSourceStatus::Refresh);
    modification_ =
        connect(editor, &QsciScintilla::modificationChanged, this, &TSourceStatus::Refresh);
  }
  Refresh();
}

void TSourceStatus::Refresh() {
  if (followed_ == nullptr || followed_->Editor() == nullptr) {
    clear();
    return;
  }
  THTextFile& record = followed_->Record();
  const TTextPlace place = followed_->Editor()->CaretPlace();
  std::string text = std::string(CharCodeName(record.CharCode())) + "  " +
                     std::string(LineBreakName(record.LineBreak()));
  if (record.IsModified()) text += "  " + std::string(AppText::Modified);
  text += "  " + FormatMessage(AppText::MessagePlace,
                               {std::to_string(place.Line), std::to_string(place.Column)});
  setText(QtText(text));
}

}  // namespace tarvel
