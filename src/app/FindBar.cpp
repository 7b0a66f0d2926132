#include "app/FindBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "app/AppMessages.h"
#include "app/QtText.h"
#include "app/SourceEditor.h"
#include "defs/IniFile.h"
#include "defs/RegMng.h"
#include "parse/HErrors.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

QComboBox* NewHistoryBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);  // the bar keeps its own order
  box->setMaxCount(TFindBar::kHistoryLength);
  box->setMinimumContentsLength(12);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->lineEdit()->setAcceptDrops(false);  // drops go to the editor only
  return box;
}

// Each entry URL-escaped and followed by ";", which the escaping never
// leaves, so that an entry may hold any text (";", line breaks, blanks at
// its ends). The most recent entries that fit into one INI value are kept,
// each whole.
std::string EscapedEntries(const QComboBox& box) {
  std::string text;
  for (int i = 0; i < box.count(); ++i) {
    const std::string entry = URLEscape(box.itemText(i).toStdString()) + ';';
    if (text.size() + entry.size() > TIniFile::kMaxValueLength) break;
    text += entry;
  }
  return text;
}

// An entry that does not unescape (a damaged file) is left out.
void SetEntries(QComboBox& box, std::string_view text) {
  box.clear();
  for (size_t start = 0; start < text.size() && box.count() < box.maxCount();) {
    const size_t end = std::min(text.find(';', start), text.size());
    try {
      const std::string entry = URLUnescape(text.substr(start, end - start));
      if (!entry.empty() &&
          box.findText(QtText(entry), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        box.addItem(QtText(entry));
    } catch (const EURLUnescapeError&) {
    }
    start = end + 1;
  }
  box.setCurrentIndex(-1);
}

QToolButton* NewArrowButton(Qt::ArrowType arrow, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setToolTip(tip);
  return button;
}

QHBoxLayout* NewRowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 2, 4, 2);
  return layout;
}

}  // namespace

TFindBar::TFindBar(std::function<TSourceEditor*()> shownEditor, QWidget* parent)
    : QWidget(parent), shownEditor_(std::move(shownEditor)) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildFindRow());
  layout->addWidget(replaceRow_ = BuildReplaceRow());
  hide();
}

QWidget* TFindBar::BuildFindRow() {
  auto* row = new QWidget(this);
  QHBoxLayout* layout = NewRowLayout(row);
  findBox_ = NewHistoryBox(QStringLiteral("FindText"), row);
  QToolButton* next = NewArrowButton(Qt::DownArrow, QtText(AppText::FindNextTip), row);
  QToolButton* previous = NewArrowButton(Qt::UpArrow, QtText(AppText::FindPreviousTip), row);
  matchCase_ = new QCheckBox(QtText(AppText::MatchCaseBox), row);
  wholeWord_ = new QCheckBox(QtText(AppText::WholeWordBox), row);
  result_ = new QLabel(row);
  result_->setObjectName(QStringLiteral("FindResult"));
  auto* close = new QToolButton(row);
  close->setObjectName(QStringLiteral("FindClose"));
  close->setText(QStringLiteral("×"));
  close->setToolTip(QtText(AppText::CloseFindTip));
  close->setAutoRaise(true);
  layout->addWidget(new QLabel(QtText(AppText::FindLabel), row));
  layout->addWidget(findBox_, 1);
  for (QWidget* widget : std::initializer_list<QWidget*>{next, previous, matchCase_, wholeWord_})
    layout->addWidget(widget);
  layout->addWidget(result_, 1);
  layout->addWidget(close);
  connect(findBox_->lineEdit(), &QLineEdit::returnPressed, this, &TFindBar::FindNext);
  connect(next, &QToolButton::clicked, this, &TFindBar::FindNext);
  connect(previous, &QToolButton::clicked, this, &TFindBar::FindPrevious);
  connect(close, &QToolButton::clicked, this, &TFindBar::Close);
  return row;
}

QWidget* TFindBar::BuildReplaceRow() {
  auto* row = new QWidget(this);
  QHBoxLayout* layout = NewRowLayout(row);
  replaceBox_ = NewHistoryBox(QStringLiteral("ReplaceText"), row);
  auto* one = new QPushButton(QtText(AppText::ReplaceButton), row);
  auto* all = new QPushButton(QtText(AppText::ReplaceAllButton), row);
  inSelection_ = new QCheckBox(QtText(AppText::InSelectionBox), row);
  layout->addWidget(new QLabel(QtText(AppText::ReplaceLabel), row));
  layout->addWidget(replaceBox_, 1);
  layout->addWidget(one);
  layout->addWidget(all);
  layout->addWidget(inSelection_);
  layout->addStretch(1);
  connect(replaceBox_->lineEdit(), &QLineEdit::returnPressed, this, &TFindBar::ReplaceOne);
  connect(one, &QPushButton::clicked, this, &TFindBar::ReplaceOne);
  connect(all, &QPushButton::clicked, this, &TFindBar::ReplaceAll);
  return row;
}

void TFindBar::ShowFind() { Open(false); }

void TFindBar::ShowReplace() { Open(true); }

void TFindBar::Open(bool withReplace) {
  TSourceEditor* editor = shownEditor_();
  if (editor == nullptr) return;
  const TTextRange selection = editor->Selection();
  const std::string_view selected = editor->View().substr(selection.Position, selection.Length);
  // A selection of several lines is rather the range to replace in.
  const bool oneLine = selected.find_first_of("\r\n") == std::string_view::npos;
  if (!selected.empty() && oneLine)
    findBox_->setEditText(
        QString::fromUtf8(selected.data(), static_cast<qsizetype>(selected.size())));
  inSelection_->setChecked(withReplace && !selected.empty() && !oneLine);
  replaceRow_->setVisible(withReplace);
  Tell({});
  show();
  findBox_->setFocus(Qt::ShortcutFocusReason);
  findBox_->lineEdit()->selectAll();
}

void TFindBar::Close() {
  hide();
  if (TSourceEditor* editor = shownEditor_()) editor->setFocus(Qt::OtherFocusReason);
}

void TFindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}

TTextSearch TFindBar::Search() const {
  return TTextSearch(findBox_->currentText().toStdString(),
                     {matchCase_->isChecked(), wholeWord_->isChecked()});
}

TSourceEditor* TFindBar::Target() {
  TSourceEditor* editor = shownEditor_();
  if (editor == nullptr) return nullptr;
  if (findBox_->currentText().isEmpty()) {
    ShowFind();  // F3 before anything was looked for asks what to look for
    return nullptr;
  }
  Remember(findBox_);
  return editor;
}

bool TFindBar::FindNext() { return Find(true); }

bool TFindBar::FindPrevious() { return Find(false); }

bool TFindBar::Find(bool forward) {
  TSourceEditor* editor = Target();
  if (editor == nullptr) return false;
  const TTextSearch search = Search();
  const std::string_view text = editor->View();
  const TTextRange selection = editor->Selection();
  auto found =
      forward ? search.Next(text, selection.End()) : search.Previous(text, selection.Position);
  Tell({});
  if (!found) {
    found = forward ? search.Next(text, 0) : search.Previous(text, text.size());
    if (found) Tell(forward ? QtText(AppText::WrappedToStart) : QtText(AppText::WrappedToEnd));
  }
  if (!found) {
    Tell(QtText(AppText::NotFound));
    return false;
  }
  editor->SelectRange(*found);
  return true;
}

bool TFindBar::ReplaceOne() {
  TSourceEditor* editor = Target();
  if (editor == nullptr) return false;
  Remember(replaceBox_);
  const TTextRange selection = editor->Selection();
  if (Search().Matches(editor->View(), selection)) {
    const std::string replacement = replaceBox_->currentText().toStdString();
    editor->ReplaceRange(selection, replacement);
    editor->SelectRange({selection.Position + replacement.size(), 0});
  }
  return FindNext();
}

size_t TFindBar::ReplaceAll() {
  TSourceEditor* editor = Target();
  if (editor == nullptr) return 0;
  Remember(replaceBox_);
  const std::string_view text = editor->View();
  const TTextRange selection = editor->Selection();
  const bool inSelection = inSelection_->isChecked() && selection.Length > 0;
  const TTextRange within = inSelection ? selection : TTextRange{0, text.size()};
  size_t count = 0;
  const std::string replaced =
      Search().ReplaceAll(text, within, replaceBox_->currentText().toStdString(), count);
  if (count > 0) {
    editor->ReplaceRange(within, replaced);
    if (inSelection) editor->SelectRange({within.Position, replaced.size()});
  }
  Tell(count > 0 ? QtText(FormatMessage(AppText::Replaced, {std::to_string(count)}))
                 : QtText(AppText::NotFound));
  return count;
}

void TFindBar::Remember(QComboBox* box) {
  const QString text = box->currentText();
  if (text.isEmpty()) return;
  if (const int old = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive); old >= 0)
    box->removeItem(old);
  box->insertItem(0, text);
  box->setCurrentIndex(0);
}

void TFindBar::LoadHistory(TRegManager& settings) {
  SetEntries(*findBox_, settings.Filer("FindHistory").ReadString());
  SetEntries(*replaceBox_, settings.Filer("ReplaceHistory").ReadString());
}

void TFindBar::SaveHistory(TRegManager& settings) const {
  settings.Filer("FindHistory").WriteString(EscapedEntries(*findBox_));
  settings.Filer("ReplaceHistory").WriteString(EscapedEntries(*replaceBox_));
}

void TFindBar::Tell(const QString& text) { result_->setText(text); }

QString TFindBar::Result() const { return result_->text(); }

}  // namespace tarvel
