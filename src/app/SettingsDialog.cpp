#include "app/SettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppMessages.h"
#include "app/Fonts.h"
#include "app/MainSettings.h"
#include "app/TFormTarvMain.h"
#include "defs/ProgramSettings.h"
#include "defs/RegMng.h"
#include "files/CheckRecords.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

struct TExtGroup {
  const char* title;
  TSettingId setting;
  const char* deleteCaption;
};
constexpr TExtGroup kExtGroups[] = {
    {"HTMLファイル", TSettingId::ExtHTML, "削除(&5)"},
    {"テキストファイル", TSettingId::ExtText, "削除(&6)"},
    {"画像ファイル", TSettingId::ExtImage, "削除(&7)"},
    {"除外ファイル", TSettingId::ExtExclude, "削除(8)"},
};
constexpr const char* kEndTagNames[] = {"p",     "dt", "dd", "li", "tbody",    "thead",
                                        "tfoot", "tr", "th", "td", "colgroup", "option"};
constexpr std::string_view kExtensionChars =
    "+-0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";

std::string ExtPath(std::string_view branch, int n) {
  return SettingTreePath(kExtGroups[n].setting, branch);
}

// Checks exactly the items named on the lines (compared without regard to
// case).
void CheckNames(QListWidget* list, const std::string& lines) {
  std::vector<std::string> names = TextLines(lines);
  for (std::string& name : names) name = LowerAsciiText(name);
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    const bool listed = IndexOfExact(names, LowerAsciiText(item->text().toStdString())) >= 0;
    item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
  }
}

// A stored list: the extensions separated (and possibly ended) by ";".
void FillList(QListWidget* list, const std::string& value) {
  list->clear();
  std::string lines = value;
  std::replace(lines.begin(), lines.end(), ';', '\n');
  for (const std::string& item : TextLines(lines)) list->addItem(QString::fromStdString(item));
}

QCheckBox* NewCheckBox(const char* name, std::string_view caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

bool ValidExtension(const std::string& text, const std::vector<std::vector<std::string>>& lists) {
  if (text.find_first_not_of(kExtensionChars) != std::string::npos) return false;
  const std::string lower = LowerAsciiText(text);
  for (const auto& list : lists) {
    for (const std::string& item : list)
      if (LowerAsciiText(item) == lower) return false;
  }
  return true;
}

TFormTarvSettings::TFormTarvSettings(TFormTarvMain& window) : QDialog(&window), window_(window) {
  setWindowTitle(QString::fromUtf8(AppText::SettingsCaption));
  setFont(ProgramFont());
  PageControl1 = new QTabWidget;
  PageControl1->addTab(BuildGeneralTab(), QString::fromUtf8(AppText::GeneralTab));
  PageControl1->addTab(BuildFileKindsTab(), QString::fromUtf8(AppText::FileKindsTab));
  PageControl1->addTab(BuildSyntaxTab(), QString::fromUtf8(AppText::SyntaxTab));
  PageControl1->addTab(BuildEditorTab(), QString::fromUtf8(AppText::EditorTab));
  PageControl1->addTab(BuildSiteTab(), QString::fromUtf8(AppText::SiteTab));

  Button3 = new QPushButton(QString::fromUtf8(AppText::RestoreDefaults));
  Button1 = new QPushButton(QStringLiteral("OK"));
  Button2 = new QPushButton(QString::fromUtf8(AppText::CancelButton));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TFormTarvSettings::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, &TFormTarvSettings::Button3Click);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button3);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  resize(592, 372);
  FormShow();
}

QWidget* TFormTarvSettings::BuildGeneralTab() {
  CheckBoxChkLinks = NewCheckBox("CheckBoxChkLinks", "ローカルリンクチェック(&L)");
  CheckBoxChkSkip = NewCheckBox("CheckBoxChkSkip", "更新ファイルのみチェック(&S)");
  CheckBoxRecChk = NewCheckBox("CheckBoxRecChk", "チェック情報を記録(&R)");
  EditMaxRecCount = new QLineEdit;
  ButtonClearRec = new QPushButton(QString::fromUtf8("チェック記録の消去(&X)"));
  CheckBoxAutoChkOpen = NewCheckBox("CheckBoxAutoChkOpen", "ソースを開く時にチェックする(&O)");
  CheckBoxHtml5 = NewCheckBox("CheckBoxHtml5", "<!DOCTYPE html>をHTML5としてチェック(&H)");
  CheckBoxChkStrict = NewCheckBox("CheckBoxChkStrict", "DTDの規則をすべてチェックする(&D)");
  connect(ButtonClearRec, &QPushButton::clicked, this, &TFormTarvSettings::ButtonClearRecClick);

  auto* group = new QGroupBox(QString::fromUtf8(AppText::CheckerGroup));
  auto* layout = new QVBoxLayout(group);
  for (QCheckBox* box : {CheckBoxChkLinks, CheckBoxChkSkip, CheckBoxRecChk, CheckBoxHtml5})
    layout->addWidget(box);
  auto* maxRow = new QHBoxLayout;
  maxRow->addWidget(new QLabel(QString::fromUtf8(AppText::MaxRecCountLabel)));
  maxRow->addWidget(EditMaxRecCount);
  maxRow->addWidget(ButtonClearRec);
  layout->addLayout(maxRow);
  layout->addWidget(CheckBoxAutoChkOpen);
  layout->addWidget(CheckBoxChkStrict);
  layout->addStretch();
  return group;
}

QWidget* TFormTarvSettings::BuildFileKindsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(new QLabel(QString::fromUtf8(AppText::ExtensionNote)));
  auto* groups = new QHBoxLayout;
  for (int n = 0; n < 4; ++n) groups->addWidget(BuildExtGroup(n));
  layout->addLayout(groups);
  return tab;
}

QGroupBox* TFormTarvSettings::BuildExtGroup(int n) {
  TExtGroup& group = ExtGroups[n];
  group.Edit = new QLineEdit;
  group.Add = new QPushButton(QStringLiteral("追加(&%1)").arg(n + 1));
  group.List = new QListWidget;
  group.Delete = new QPushButton(QString::fromUtf8(kExtGroups[n].deleteCaption));
  connect(group.Edit, &QLineEdit::textChanged, this, [this, n] { EditChange(n); });
  group.Edit->installEventFilter(this);
  connect(group.Add, &QPushButton::clicked, this, [this, n] { AddClick(n); });
  connect(group.Delete, &QPushButton::clicked, this, [this, n] { DeleteClick(n); });
  connect(group.List, &QListWidget::itemSelectionChanged, this, &TFormTarvSettings::ListBoxClick);

  auto* box = new QGroupBox(QString::fromUtf8(kExtGroups[n].title));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(group.Edit);
  layout->addWidget(group.Add);
  layout->addWidget(group.List);
  layout->addWidget(group.Delete);
  return box;
}

QWidget* TFormTarvSettings::BuildSyntaxTab() {
  CheckBoxEndTagRep = NewCheckBox("CheckBoxEndTagRep", "終了タグの省略を通知する(&R)");
  CheckListBox1 = new QListWidget;
  for (const char* name : kEndTagNames) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name), CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* group = new QGroupBox(QString::fromUtf8(AppText::EndTagGroup));
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(CheckBoxEndTagRep);
  layout->addWidget(CheckListBox1);
  return group;
}

void TFormTarvSettings::FormShow() {
  LoadGeneral();
  LoadExtensions();
  LoadEndTags();
  LoadEditor(window_.Settings().EditorProp1);
  LoadSite();
  for (const TExtGroup& group : ExtGroups) {
    group.Add->setEnabled(false);
    group.Delete->setEnabled(false);
  }
}

void TFormTarvSettings::LoadGeneral() {
  TRegManager& ini = window_.Settings().RegManager1();
  EditMaxRecCount->setText(QString::fromStdString(ini.Filer("MaxRecCount").ReadString()));
  const TMainActions& actions = window_.Actions();
  CheckBoxChkLinks->setChecked(actions.Get(TActionId::ChkLinks)->isChecked());
  CheckBoxChkSkip->setChecked(actions.Get(TActionId::ChkSkip)->isChecked());
  CheckBoxRecChk->setChecked(actions.Get(TActionId::RecordChk)->isChecked());
  CheckBoxAutoChkOpen->setChecked(ini.Filer("AutoChkOpen").ReadBool());
  CheckBoxHtml5->setChecked(window_.DataTree().ReadBool(SettingTreePath(TSettingId::CheckHtml5)));
  CheckBoxChkStrict->setChecked(StrictCheckSetting(window_.DataTree()));
}

void TFormTarvSettings::LoadExtensions() {
  for (int n = 0; n < 4; ++n)
    FillList(ExtGroups[n].List, window_.DataTree().ReadValue(ExtPath("current", n)));
}

void TFormTarvSettings::LoadEndTags() {
  const TDataNode& tree = window_.DataTree();
  CheckBoxEndTagRep->setChecked(tree.ReadValue(SettingTreePath(TSettingId::H4EndTag)) == "True");
  CheckNames(CheckListBox1, tree.ReadValue(SettingTreePath(TSettingId::H4EndTagRep)));
}

std::vector<std::vector<std::string>> TFormTarvSettings::ExtensionLists() const {
  std::vector<std::vector<std::string>> lists;
  for (const TExtGroup& group : ExtGroups) {
    std::vector<std::string>& items = lists.emplace_back();
    for (int i = 0; i < group.List->count(); ++i)
      items.push_back(group.List->item(i)->text().toStdString());
  }
  return lists;
}

void TFormTarvSettings::EditChange(int n) {
  const std::string text = ExtGroups[n].Edit->text().toStdString();
  ExtGroups[n].Add->setEnabled(!text.empty() && ValidExtension(text, ExtensionLists()));
}

void TFormTarvSettings::UpdateAddButtons() {
  for (int n = 0; n < 4; ++n) EditChange(n);
}

void TFormTarvSettings::AddClick(int n) {
  TExtGroup& group = ExtGroups[n];
  const std::string text = group.Edit->text().toStdString();
  if (!ValidExtension(text, ExtensionLists())) return;
  group.List->addItem(QString::fromStdString(LowerAsciiText(text)));
  group.Edit->clear();
  UpdateAddButtons();
}

// Enter in an extension edit that holds text adds it, when it may be added,
// and never presses OK: that would drop the text typed.
bool TFormTarvSettings::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    for (int n = 0; n < 4; ++n) {
      if (watched != ExtGroups[n].Edit || (key != Qt::Key_Return && key != Qt::Key_Enter) ||
          ExtGroups[n].Edit->text().isEmpty())
        continue;
      if (ExtGroups[n].Add->isEnabled()) AddClick(n);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormTarvSettings::ListBoxClick() {
  for (const TExtGroup& group : ExtGroups)
    group.Delete->setEnabled(!group.List->selectedItems().isEmpty());
}

void TFormTarvSettings::DeleteClick(int n) {
  qDeleteAll(ExtGroups[n].List->selectedItems());
  ExtGroups[n].List->clearSelection();  // the list would select the next item
  ListBoxClick();
}

void TFormTarvSettings::ButtonClearRecClick() { window_.RunAction(TActionId::ClearRecData); }

// In this order: extensions, end tags, the editor set, the sites, the INI
// items and the check marks.
void TFormTarvSettings::Button1Click() {
  StoreExtensions();
  StoreEndTags();
  StoreEditor(window_.Settings().EditorProp1);
  StoreSite();
  StoreGeneral();
  accept();
}

void TFormTarvSettings::StoreExtensions() {
  const auto lists = ExtensionLists();
  for (int n = 0; n < 4; ++n) {
    std::string value;
    for (const std::string& item : lists[n]) (value += item) += ';';
    window_.DataTree().WriteValue(ExtPath("current", n), value);
  }
}

void TFormTarvSettings::StoreEndTags() {
  window_.DataTree().WriteBool(SettingTreePath(TSettingId::H4EndTag),
                               CheckBoxEndTagRep->isChecked());
  std::string report;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    if (item->checkState() == Qt::Checked) (report += item->text().toStdString()) += "\r\n";
  }
  window_.DataTree().WriteValue(SettingTreePath(TSettingId::H4EndTagRep), report);
}

// The two INI items reach the file at once; when it cannot be written they
// stay in effect for the run, and the error box names them.
void TFormTarvSettings::StoreGeneral() {
  TRegManager& ini = window_.Settings().RegManager1();
  const int32_t maxCount = MaxRecordCount(EditMaxRecCount->text().toStdString());
  ini.Filer("MaxRecCount").WriteString(std::to_string(maxCount));
  TMainActions& actions = window_.Actions();
  actions.Get(TActionId::ChkLinks)->setChecked(CheckBoxChkLinks->isChecked());
  actions.Get(TActionId::ChkSkip)->setChecked(CheckBoxChkSkip->isChecked());
  actions.Get(TActionId::RecordChk)->setChecked(CheckBoxRecChk->isChecked());
  ini.Filer("AutoChkOpen").WriteBool(CheckBoxAutoChkOpen->isChecked());
  window_.DataTree().WriteBool(SettingTreePath(TSettingId::CheckHtml5), CheckBoxHtml5->isChecked());
  window_.DataTree().WriteBool(SettingTreePath(TSettingId::ChkStrict),
                               CheckBoxChkStrict->isChecked());
  window_.Settings().StoreItems();
}

void TFormTarvSettings::Button3Click() {
  switch (PageControl1->currentIndex()) {
    case 0: return ResetGeneral();
    case 1: return ResetExtensions();
    case 2: return ResetEndTags();
    case 3: return ResetEditor();
    default: return ResetSite();
  }
}

void TFormTarvSettings::ResetGeneral() {
  EditMaxRecCount->setText(QString::fromLatin1(SettingItem(TSettingId::MaxRecCount).DefaultValue));
  CheckBoxChkLinks->setChecked(SettingBoolDefault(TSettingId::ChkLinks));
  CheckBoxChkSkip->setChecked(SettingBoolDefault(TSettingId::ChkSkip));
  CheckBoxRecChk->setChecked(SettingBoolDefault(TSettingId::ChkRec));
  CheckBoxAutoChkOpen->setChecked(SettingBoolDefault(TSettingId::AutoChkOpen));
  CheckBoxHtml5->setChecked(SettingBoolDefault(TSettingId::CheckHtml5));
  CheckBoxChkStrict->setChecked(SettingBoolDefault(TSettingId::ChkStrict));
}

// The texts waiting in the edits may be duplicates of the lists now.
void TFormTarvSettings::ResetExtensions() {
  for (int n = 0; n < 4; ++n)
    FillList(ExtGroups[n].List, window_.DataTree().ReadValue(ExtPath("default", n)));
  UpdateAddButtons();
  ListBoxClick();
}

void TFormTarvSettings::ResetEndTags() {
  CheckBoxEndTagRep->setChecked(SettingBoolDefault(TSettingId::H4EndTag));
  CheckNames(CheckListBox1, SettingTreeDefault(TSettingId::H4EndTagRep));
}

}  // namespace tarvel
