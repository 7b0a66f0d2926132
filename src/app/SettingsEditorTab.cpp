// The settings dialog's editor tab: font, display, caret and wrapping of
// the editor property set.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>
#include <span>

#include "app/AppMessages.h"
#include "app/SettingsDialog.h"

namespace tarvel {
namespace {

constexpr int kSizes[] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                          20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr int kTabWidths[] = {2, 4, 6, 8};
// What a number that does not parse stands for.
constexpr int32_t kFallbackFontSize = 12;
constexpr int32_t kFallbackTabWidth = 8;
constexpr int32_t kFallbackWrapByte = 80;

struct TPropBox {
  const char* name;
  const char* caption;
  bool TEditorProp::*member;
};
constexpr TPropBox kDisplayBoxes[] = {
    {"CheckBoxLeftBar", "行番号(&N)", &TEditorProp::LeftbarVisible},
    {"CheckBoxRuler", "ルーラー(&G)", &TEditorProp::RulerVisible},
    {"CheckBoxShowRet", "改行コード(&H)", &TEditorProp::RetMarkVisible},
};
// The caret's ten switches; CheckBoxTabIndent, shown second, is the eleventh.
constexpr TPropBox kCaretBoxes[] = {
    {"CheckBoxAutoIndent", "改行時にオートインデント(&I)", &TEditorProp::AutoIndent},
    {"CheckBoxBackSpaceUnIndent", "バックスペースでアンインデント(&B)",
     &TEditorProp::BackSpaceUnIndent},
    {"CheckBoxFreeCaret", "フリーカーソル(&J)", &TEditorProp::FreeCaret},
    {"CheckBoxFreeRow", "上下移動時のみフリーカーソル(&U)", &TEditorProp::FreeRow},
    {"CheckBoxKeepCaret", "上下移動時にカーソル位置を記憶(&M)", &TEditorProp::KeepCaret},
    {"CheckBoxInTab", "タブ上にカーソル移動可(&P)", &TEditorProp::InTab},
    {"CheckBoxLockScroll", "スクロール時にカーソルを画面内に残す(&S)", &TEditorProp::LockScroll},
    {"CheckBoxNextLine", "左右キーで行頭・行末間を移動可(&L)", &TEditorProp::NextLine},
    {"CheckBoxSelMove", "ドラッグ＆ドロップ編集を行う(&R)", &TEditorProp::SelMove},
    {"CheckBoxSoftTab", "タブ文字は空白に展開して入力(&Q)", &TEditorProp::SoftTab},
};
constexpr TPropBox kWrapBoxes[] = {
    {"CheckBoxWordWrap", "折り返し処理を行う(&W)", &TEditorProp::WordWrap},
    {"CheckBoxFollowRetMark", "改行文字をぶら下げる(&X)", &TEditorProp::FollowRetMark},
    {"CheckBoxFollowPunctuation", "句読点をぶら下げる(&Y)", &TEditorProp::FollowPunctuation},
    {"CheckBoxLeading", "追い出し処理を行う(&Z)", &TEditorProp::Leading},
    {"CheckBoxWordBreak", "ワードラップ処理を行う(&V)", &TEditorProp::WordBreak},
};

// The settings the editor control has nothing for: kept in the set and
// shown, but not offered for change.
constexpr const char* kNotHonoured[] = {
    "CheckBoxRuler",         "CheckBoxNmLine",
    "CheckBoxTabIndent",     "CheckBoxFreeRow",
    "CheckBoxKeepCaret",     "CheckBoxInTab",
    "CheckBoxLockScroll",    "CheckBoxNextLine",
    "CheckBoxFollowRetMark", "CheckBoxFollowPunctuation",
    "CheckBoxLeading",       "EditFollowStr",
    "EditLeadStr",           "EditPunctuationStr",
};

QString Label(std::string_view text) {
  QString label = QString::fromUtf8(text);
  return label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QComboBox* NumberList(std::span<const int> numbers) {
  auto* list = new QComboBox;
  for (const int n : numbers) list->addItem(QString::number(n));
  return list;
}

// The first item whose number is `n`, or none.
void SelectNumber(QComboBox* list, int n) {
  list->setCurrentIndex(list->findText(QString::number(n)));
}

// The selected number; the current value when nothing is selected, the
// fall-back when the text is not a number.
int32_t SelectedNumber(const QComboBox* list, int32_t current, int32_t fallback) {
  if (list->currentIndex() < 0) return current;
  bool ok = false;
  const int32_t n = list->currentText().toInt(&ok);
  return ok ? n : fallback;
}

// A text longer than its edit shows from its first character.
void ShowFromStart(QLineEdit* edit, const std::string& text) {
  edit->setText(QString::fromStdString(text));
  edit->setCursorPosition(0);
}

// Fixed pitch as the editor sees it: a Japanese font whose Latin letters
// all take one width counts, although the font system calls it "dual".
bool PitchIsFixed(const QString& family) {
  if (QFontDatabase::isFixedPitch(family)) return true;
  const QFontMetrics metrics{QFont(family)};
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('M'));
}

// Keeps only the fixed-pitch families of the list the box shows.
void KeepFixedPitch(QFontComboBox* fonts) {
  auto* model = qobject_cast<QStringListModel*>(fonts->model());
  if (model == nullptr) return;
  QStringList families = model->stringList();
  families.removeIf([](const QString& family) { return !PitchIsFixed(family); });
  model->setStringList(families);
}

QLineEdit* LabelledEdit(QGridLayout* layout, int row, std::string_view label) {
  auto* edit = new QLineEdit;
  layout->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
  layout->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

// `member` is null for a box that edits no switch of its own.
QCheckBox* TFormTarvSettings::PropBox(const char* name, const char* caption,
                                      bool TEditorProp::*member) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  if (member != nullptr) propBoxes_.emplace_back(box, member);
  return box;
}

QWidget* TFormTarvSettings::BuildEditorTab() {
  auto* tab = new QWidget;
  auto* layout = new QGridLayout(tab);
  layout->addWidget(BuildFontGroup(), 0, 0);
  layout->addWidget(BuildDisplayGroup(), 1, 0);
  layout->addWidget(BuildCaretGroup(), 0, 1, 2, 1);
  layout->addWidget(BuildWrapGroup(), 0, 2, 2, 1);
  for (const char* name : kNotHonoured) {
    auto* control = tab->findChild<QWidget*>(QString::fromLatin1(name));
    control->setEnabled(false);
    control->setToolTip(QString::fromUtf8(AppText::NotHonoured));
  }
  return tab;
}

// The fixed-pitch fonts that can write Japanese. The box's own filter for
// monospaced fonts would drop IPAGothic, whose kana and kanji are twice as
// wide as its Latin letters, so the list is filtered here.
QGroupBox* TFormTarvSettings::BuildFontGroup() {
  FontNameComboBox1 = new QFontComboBox;
  FontNameComboBox1->setEditable(false);
  FontNameComboBox1->setWritingSystem(QFontDatabase::Japanese);
  KeepFixedPitch(FontNameComboBox1);
  ComboBox1 = NumberList(kSizes);
  auto* group = new QGroupBox(QString::fromUtf8(AppText::FontGroup));
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(FontNameComboBox1);
  layout->addWidget(ComboBox1);
  return group;
}

QGroupBox* TFormTarvSettings::BuildDisplayGroup() {
  auto* group = new QGroupBox(QString::fromUtf8(AppText::DisplayGroup));
  auto* layout = new QVBoxLayout(group);
  for (const auto& [name, caption, member] : kDisplayBoxes)
    layout->addWidget(PropBox(name, caption, member));
  CheckBoxNmLine = PropBox("CheckBoxNmLine", "行番号は改行のみ数える(&O)", nullptr);
  layout->insertWidget(1, CheckBoxNmLine);
  return group;
}

QGroupBox* TFormTarvSettings::BuildCaretGroup() {
  auto* group = new QGroupBox(QString::fromUtf8(AppText::CaretGroup));
  auto* layout = new QVBoxLayout(group);
  for (const auto& [name, caption, member] : kCaretBoxes)
    layout->addWidget(PropBox(name, caption, member));
  CheckBoxTabIndent =
      PropBox("CheckBoxTabIndent", "オートインデント時にタブ文字を使う(&T)", &TEditorProp::TabIndent);
  layout->insertWidget(1, CheckBoxTabIndent);
  ComboBox2 = NumberList(kTabWidths);
  auto* tabRow = new QHBoxLayout;
  tabRow->addWidget(new QLabel(QString::fromUtf8(AppText::TabWidthLabel)));
  tabRow->addWidget(ComboBox2);
  layout->addLayout(tabRow);
  return group;
}

QGroupBox* TFormTarvSettings::BuildWrapGroup() {
  auto* group = new QGroupBox(QString::fromUtf8(AppText::WrapGroup));
  auto* layout = new QVBoxLayout(group);
  LabelWrap = new QLabel;
  layout->addWidget(LabelWrap);
  for (const auto& [name, caption, member] : kWrapBoxes)
    layout->addWidget(PropBox(name, caption, member));
  auto* edits = new QGridLayout;
  EditWrapByte = LabelledEdit(edits, 0, AppText::WrapByteLabel);
  EditFollowStr = LabelledEdit(edits, 1, AppText::FollowStrLabel);
  EditLeadStr = LabelledEdit(edits, 2, AppText::LeadStrLabel);
  EditPunctuationStr = LabelledEdit(edits, 3, AppText::PunctuationStrLabel);
  EditFollowStr->setObjectName(QStringLiteral("EditFollowStr"));
  EditLeadStr->setObjectName(QStringLiteral("EditLeadStr"));
  EditPunctuationStr->setObjectName(QStringLiteral("EditPunctuationStr"));
  layout->addLayout(edits);
  return group;
}

void TFormTarvSettings::LoadEditor(const TEditorProp& prop) {
  LabelWrap->setText(Label(AppText::WrapWarning));
  const int font = FontNameComboBox1->findText(QString::fromStdString(prop.FontName),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
  FontNameComboBox1->setCurrentIndex(font);
  SelectNumber(ComboBox1, prop.FontSize);
  SelectNumber(ComboBox2, prop.TabSpaceCount);
  for (const auto& [box, member] : propBoxes_) box->setChecked(prop.*member);
  CheckBoxNmLine->setChecked(prop.LeftbarShowNumberMode == TShowNumberMode::nmLine);
  EditWrapByte->setText(QString::number(prop.WrapByte));
  ShowFromStart(EditFollowStr, prop.FollowStr);
  ShowFromStart(EditLeadStr, prop.LeadStr);
  ShowFromStart(EditPunctuationStr, prop.PunctuationStr);
}

// A list without selection keeps the property's current value.
void TFormTarvSettings::StoreEditor(TEditorProp& prop) const {
  if (FontNameComboBox1->currentIndex() >= 0)
    prop.FontName = FontNameComboBox1->currentText().toStdString();
  prop.FontSize = SelectedNumber(ComboBox1, prop.FontSize, kFallbackFontSize);
  prop.TabSpaceCount = SelectedNumber(ComboBox2, prop.TabSpaceCount, kFallbackTabWidth);
  for (const auto& [box, member] : propBoxes_) prop.*member = box->isChecked();
  prop.LeftbarShowNumberMode =
      CheckBoxNmLine->isChecked() ? TShowNumberMode::nmLine : TShowNumberMode::nmRow;
  bool ok = false;
  const int32_t wrapByte = EditWrapByte->text().toInt(&ok);
  prop.WrapByte = ok ? wrapByte : kFallbackWrapByte;
  prop.FollowStr = EditFollowStr->text().toStdString();
  prop.LeadStr = EditLeadStr->text().toStdString();
  prop.PunctuationStr = EditPunctuationStr->text().toStdString();
}

// Only the three character edits; the other controls keep what they show.
void TFormTarvSettings::ResetEditor() {
  const TEditorProp defaults;
  ShowFromStart(EditFollowStr, defaults.FollowStr);
  ShowFromStart(EditLeadStr, defaults.LeadStr);
  ShowFromStart(EditPunctuationStr, defaults.PunctuationStr);
}

}  // namespace tarvel
