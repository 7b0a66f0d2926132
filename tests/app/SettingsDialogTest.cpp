// The settings dialog: what it shows on a first start, what OK stores and
// cancel does not, restoring the defaults of one tab, the extension editor,
// and ActionConfig handing the edited set to the open editors.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "app/ConfigCommands.h"
#include "app/SettingsDialog.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr const char* kExtHtml = "Settings\\current\\Ext\\HTML";
constexpr const char* kExtText = "Settings\\current\\Ext\\Text";
constexpr const char* kExtImage = "Settings\\current\\Ext\\Image";
constexpr const char* kExtExclude = "Settings\\current\\Ext\\Exclude";

std::vector<std::string> Items(const QListWidget* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
  return items;
}

// As a key press reaches a widget: an ignored one goes on to its parents.
void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

class SettingsDialogTest : public EditorTest {
 protected:
  std::unique_ptr<TFormTarvSettings> NewDialog() {
    return std::make_unique<TFormTarvSettings>(*window_);
  }
  QCheckBox* Box(TFormTarvSettings& dialog, const char* name) {
    auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  std::string IniText() {
    std::string text;
    LoadFileText(HomePath("tarvel.ini"), text);
    return text;
  }
  bool Checked(TActionId id) { return window_->Actions().Get(id)->isChecked(); }
  TEditorProp& Prop() { return window_->Settings().EditorProp1; }
  // Changes a control on every tab.
  void ChangeEveryTab(TFormTarvSettings& dialog) {
    dialog.EditMaxRecCount->setText("5");
    dialog.CheckBoxChkSkip->setChecked(false);
    dialog.CheckBoxAutoChkOpen->setChecked(false);
    dialog.CheckBoxChkStrict->setChecked(true);
    dialog.ExtGroups[0].List->clear();
    dialog.CheckBoxEndTagRep->setChecked(true);
    dialog.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    Box(dialog, "CheckBoxWordWrap")->setChecked(false);
    dialog.EditFollowStr->setText("x");
    dialog.EditWrapByte->setText("40");
    dialog.ListSiteRoots->addItem("/srv/www/");
    dialog.EditIndexFiles->setText("top.html");
  }
};

TEST_F(SettingsDialogTest, AFirstStartShowsTheDefaults) {
  auto dialog = NewDialog();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "設定");
  EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
  EXPECT_EQ(dialog->EditMaxRecCount->text().toStdString(), "1000");
  for (QCheckBox* box : {dialog->CheckBoxChkLinks, dialog->CheckBoxChkSkip, dialog->CheckBoxRecChk,
                         dialog->CheckBoxAutoChkOpen})
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  EXPECT_EQ(Items(dialog->ExtGroups[0].List), (std::vector<std::string>{"htm", "html", "shtml"}));
  EXPECT_EQ(Items(dialog->ExtGroups[3].List), std::vector<std::string>{"bak"});
  for (const auto& group : dialog->ExtGroups) {
    EXPECT_FALSE(group.Add->isEnabled());
    EXPECT_FALSE(group.Delete->isEnabled());
  }
  EXPECT_FALSE(dialog->CheckBoxChkStrict->isChecked());
  EXPECT_FALSE(dialog->CheckBoxEndTagRep->isChecked());
  for (int i = 0; i < dialog->CheckListBox1->count(); ++i)
    EXPECT_EQ(dialog->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dialog->CheckListBox1->count(), 12);
  EXPECT_EQ(dialog->ComboBox1->currentText().toStdString(), "10");
  EXPECT_EQ(dialog->ComboBox2->currentText().toStdString(), "8");
  EXPECT_EQ(dialog->EditWrapByte->text().toStdString(), "80");
  EXPECT_EQ(dialog->EditLeadStr->text().toStdString(), "（［｛「『([{｢");
  EXPECT_TRUE(dialog->LabelWrap->text().contains("やり直しの履歴が消去されます"));
  for (const char* on : {"CheckBoxLeftBar", "CheckBoxRuler", "CheckBoxNmLine", "CheckBoxShowRet",
                         "CheckBoxKeepCaret", "CheckBoxLockScroll", "CheckBoxNextLine",
                         "CheckBoxSelMove", "CheckBoxWordWrap", "CheckBoxFollowRetMark",
                         "CheckBoxFollowPunctuation", "CheckBoxLeading"})
    EXPECT_TRUE(Box(*dialog, on)->isChecked()) << on;
  for (const char* off :
       {"CheckBoxAutoIndent", "CheckBoxTabIndent", "CheckBoxBackSpaceUnIndent", "CheckBoxFreeCaret",
        "CheckBoxFreeRow", "CheckBoxInTab", "CheckBoxSoftTab", "CheckBoxWordBreak"})
    EXPECT_FALSE(Box(*dialog, off)->isChecked()) << off;
}

// What the editor cannot follow is shown, greyed, with a tooltip saying so.
TEST_F(SettingsDialogTest, SettingsTheEditorCannotFollowAreShownOff) {
  auto dialog = NewDialog();
  const char* notFollowed[] = {"CheckBoxRuler",         "CheckBoxNmLine",
                               "CheckBoxTabIndent",     "CheckBoxFreeRow",
                               "CheckBoxKeepCaret",     "CheckBoxInTab",
                               "CheckBoxLockScroll",    "CheckBoxNextLine",
                               "CheckBoxFollowRetMark", "CheckBoxFollowPunctuation",
                               "CheckBoxLeading"};
  for (const char* name : notFollowed) {
    EXPECT_FALSE(Box(*dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(Box(*dialog, name)->toolTip().contains("効果がありません")) << name;
  }
  for (QLineEdit* edit : {dialog->EditFollowStr, dialog->EditLeadStr, dialog->EditPunctuationStr})
    EXPECT_FALSE(edit->isEnabled());
  for (const char* name : {"CheckBoxLeftBar", "CheckBoxShowRet", "CheckBoxAutoIndent",
                           "CheckBoxFreeCaret", "CheckBoxSoftTab", "CheckBoxWordWrap",
                           "CheckBoxWordBreak", "CheckBoxSelMove", "CheckBoxBackSpaceUnIndent"}) {
    EXPECT_TRUE(Box(*dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(Box(*dialog, name)->toolTip().isEmpty()) << name;
  }
  EXPECT_TRUE(dialog->EditWrapByte->isEnabled());
}

TEST_F(SettingsDialogTest, TheFontListHoldsJapaneseFixedPitchFontsOnly) {
  auto dialog = NewDialog();
  const QFontComboBox* fonts = dialog->FontNameComboBox1;
  ASSERT_GE(fonts->findText("IPAGothic"), 0);  // installed with the program's packages
  EXPECT_EQ(fonts->currentText().toStdString(), "IPAGothic");
  EXPECT_LT(fonts->findText("IPAPGothic"), 0);  // proportional
}

TEST_F(SettingsDialogTest, OkStoresListsWithTrailingSemicolonsAndFallsBackOnBadNumbers) {
  Prop().FontName = "No Such Font";
  auto dialog = NewDialog();
  EXPECT_EQ(dialog->FontNameComboBox1->currentIndex(), -1);
  dialog->ExtGroups[3].List->clear();
  dialog->CheckBoxEndTagRep->setChecked(true);
  dialog->CheckListBox1->item(0)->setCheckState(Qt::Checked);  // p
  dialog->CheckListBox1->item(9)->setCheckState(Qt::Checked);  // td
  dialog->EditMaxRecCount->setText("many");
  dialog->EditWrapByte->setText("");
  dialog->EditPunctuationStr->setText("。");
  dialog->ComboBox1->setCurrentIndex(-1);
  dialog->ComboBox2->setCurrentText("4");
  dialog->CheckBoxNmLine->setChecked(false);
  dialog->CheckBoxChkLinks->setChecked(false);
  dialog->CheckBoxAutoChkOpen->setChecked(false);
  dialog->CheckBoxChkStrict->setChecked(true);
  Box(*dialog, "CheckBoxSoftTab")->setChecked(true);
  dialog->Button1->click();

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const TDataNode& tree = window_->DataTree();
  EXPECT_EQ(tree.ReadValue(kExtHtml), "htm;html;shtml;");
  EXPECT_EQ(tree.ReadValue(kExtText), "txt;text;css;cgi;js;");
  EXPECT_EQ(tree.ReadValue(kExtImage), "jpg;jpeg;png;gif;");
  EXPECT_EQ(tree.ReadValue(kExtExclude), "");
  EXPECT_EQ(tree.ReadValue("Settings\\current\\H4EndTag\\Sw"), "True");
  EXPECT_EQ(tree.ReadValue("Settings\\current\\H4EndTag\\Report"), "p\r\ntd\r\n");
  EXPECT_EQ(tree.ReadValue("Settings\\current\\Check\\Strict"), "True");
  EXPECT_EQ(Prop().FontName, "No Such Font");
  EXPECT_EQ(Prop().FontSize, 10);  // no size selected
  EXPECT_EQ(Prop().TabSpaceCount, 4);
  EXPECT_EQ(Prop().WrapByte, 80);
  EXPECT_EQ(Prop().PunctuationStr, "。");
  EXPECT_EQ(Prop().LeftbarShowNumberMode, TShowNumberMode::nmRow);
  EXPECT_TRUE(Prop().SoftTab);
  EXPECT_FALSE(Checked(TActionId::ChkLinks));
  EXPECT_TRUE(Checked(TActionId::ChkSkip));
  const std::string ini = IniText();  // written at once, not at shutdown
  EXPECT_NE(ini.find("Max=1000"), std::string::npos) << ini;
  EXPECT_NE(ini.find("OpenCheck=0"), std::string::npos) << ini;
}

TEST_F(SettingsDialogTest, AParsedNumberIsPassedOnAsTyped) {
  auto dialog = NewDialog();
  dialog->EditMaxRecCount->setText("-3");
  dialog->EditWrapByte->setText("1000");
  dialog->Button1->click();
  EXPECT_EQ(window_->Settings().RegManager1().Filer("MaxRecCount").ReadString(), "-3");
  EXPECT_EQ(Prop().WrapByte, 1000);
}

TEST_F(SettingsDialogTest, CancelStoresNothing) {
  const std::string iniBefore = IniText();
  const std::string treeBefore = window_->DataTree().Text();
  const TEditorProp propBefore = Prop();
  auto dialog = NewDialog();
  ChangeEveryTab(*dialog);
  dialog->PageControl1->setCurrentIndex(1);
  dialog->Button3->click();
  dialog->Button2->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(window_->DataTree().Text(), treeBefore);
  EXPECT_EQ(Prop(), propBefore);
  EXPECT_EQ(IniText(), iniBefore);
  EXPECT_TRUE(Checked(TActionId::ChkSkip));
}

TEST_F(SettingsDialogTest, RestoreDefaultsResetsOnlyTheActiveTab) {
  for (int tab = 0; tab < 5; ++tab) {
    auto dialog = NewDialog();
    ChangeEveryTab(*dialog);
    dialog->PageControl1->setCurrentIndex(tab);
    dialog->Button3->click();
    SCOPED_TRACE(tab);
    EXPECT_EQ(dialog->EditMaxRecCount->text() == "1000", tab == 0);
    EXPECT_EQ(dialog->CheckBoxChkSkip->isChecked(), tab == 0);
    EXPECT_EQ(dialog->CheckBoxAutoChkOpen->isChecked(), tab == 0);
    EXPECT_EQ(dialog->CheckBoxChkStrict->isChecked(), tab != 0);
    EXPECT_EQ(dialog->ExtGroups[0].List->count() == 3, tab == 1);
    EXPECT_EQ(dialog->CheckBoxEndTagRep->isChecked(), tab != 2);
    EXPECT_EQ(dialog->CheckListBox1->item(0)->checkState() == Qt::Checked, tab != 2);
    EXPECT_EQ(dialog->EditFollowStr->text() != "x", tab == 3);
    EXPECT_EQ(dialog->ListSiteRoots->count() == 0, tab == 4);
    EXPECT_EQ(dialog->EditIndexFiles->text().isEmpty(), tab == 4);
    // The editor tab resets its character edits only.
    EXPECT_FALSE(Box(*dialog, "CheckBoxWordWrap")->isChecked());
    EXPECT_EQ(dialog->EditWrapByte->text().toStdString(), "40");
  }
}

TEST_F(SettingsDialogTest, AnExtensionTakesOnlyItsCharactersAndNoDuplicate) {
  const std::vector<std::vector<std::string>> lists = {{"htm", "HTML"}, {"txt"}, {}, {"bak"}};
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"php", true},   {"a+-=_~09Z", true}, {"", true},      {".php", false},
      {"p hp", false}, {"ｐｈｐ", false},   {"拡張", false}, {"HTM", false},
      {"html", false}, {"Txt", false},      {"ba*", false},  {"tar.gz", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ValidExtension(text, lists), valid) << text;
}

TEST_F(SettingsDialogTest, AddButtonsFollowTheTextInEveryGroup) {
  auto dialog = NewDialog();
  auto& html = dialog->ExtGroups[0];
  auto& text = dialog->ExtGroups[1];
  auto& image = dialog->ExtGroups[2];
  html.Edit->setText("HTM");
  EXPECT_FALSE(html.Add->isEnabled());
  html.Edit->setText(".php");
  EXPECT_FALSE(html.Add->isEnabled());
  html.Edit->setText("Php");
  ASSERT_TRUE(html.Add->isEnabled());
  html.Add->click();
  EXPECT_EQ(Items(html.List).back(), "php");
  EXPECT_TRUE(html.Edit->text().isEmpty());
  EXPECT_FALSE(html.Add->isEnabled());

  image.Edit->setText("asp");
  text.Edit->setText("ASP");
  ASSERT_TRUE(image.Add->isEnabled());
  text.Add->click();
  EXPECT_EQ(Items(text.List).back(), "asp");
  EXPECT_FALSE(image.Add->isEnabled());  // now a duplicate
}

// Enter adds what the edit holds instead of pressing OK, which would drop
// it; after the defaults are back, a waiting text that is now a duplicate
// can no longer be added.
TEST_F(SettingsDialogTest, EnterAddsAnExtensionAndAResetRecomputesTheAddButtons) {
  auto dialog = NewDialog();
  dialog->show();
  auto& html = dialog->ExtGroups[0];
  html.Edit->setFocus();
  html.Edit->setText("php");
  PressKey(html.Edit, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Items(html.List).back(), "php");
  EXPECT_TRUE(html.Edit->text().isEmpty());
  html.Edit->setText("htm");  // a duplicate: Enter neither adds it nor presses OK
  PressKey(html.Edit, Qt::Key_Enter);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(html.Edit->text().toStdString(), "htm");

  html.List->clear();
  html.Edit->setText("html");
  ASSERT_TRUE(html.Add->isEnabled());
  dialog->PageControl1->setCurrentIndex(1);
  dialog->Button3->click();
  EXPECT_FALSE(html.Add->isEnabled());
}

// A box stores its switch on OK and shows it again when the dialog opens
// once more.
TEST_F(SettingsDialogTest, EveryEditorBoxShowsItsStoredValueAgain) {
  const char* boxes[] = {"CheckBoxAutoIndent", "CheckBoxTabIndent", "CheckBoxSoftTab",
                         "CheckBoxWordBreak", "CheckBoxFreeRow"};
  {
    auto dialog = NewDialog();
    for (const char* name : boxes) Box(*dialog, name)->setChecked(true);
    dialog->Button1->click();
  }
  EXPECT_TRUE(Prop().TabIndent);
  auto dialog = NewDialog();
  for (const char* name : boxes) EXPECT_TRUE(Box(*dialog, name)->isChecked()) << name;
}

TEST_F(SettingsDialogTest, DeleteButtonsFollowTheSelectionInEveryGroup) {
  auto dialog = NewDialog();
  auto& html = dialog->ExtGroups[0];
  html.List->setCurrentRow(1);
  EXPECT_TRUE(html.Delete->isEnabled());
  EXPECT_FALSE(dialog->ExtGroups[1].Delete->isEnabled());
  html.Delete->click();
  EXPECT_EQ(Items(html.List), (std::vector<std::string>{"htm", "shtml"}));
  EXPECT_FALSE(html.Delete->isEnabled());
}

TEST_F(SettingsDialogTest, ClearingTheRecordsActsAtOnceEvenWhenCancelled) {
  const std::string records = window_->Records().FileName();
  WriteFileBytes(records, "<Files>\r\n</Files>\r\n");
  auto dialog = NewDialog();
  dialog->ButtonClearRec->click();
  EXPECT_FALSE(std::filesystem::exists(records));
  dialog->Button2->click();
  EXPECT_FALSE(std::filesystem::exists(records));
}

// Site roots are added as full folders, once each; on OK they and the index
// pages reach the settings tree and the file list's link check.
TEST_F(SettingsDialogTest, SiteRootsReachTheTreeAndTheList) {
  window_->Config().RunDialog = [&](TFormTarvSettings& dialog) {
    EXPECT_EQ(dialog.ListSiteRoots->count(), 0);  // off by default
    for (const char* folder : {"/srv/www", "/srv/www/", "/home/a/./site/.."}) {
      dialog.EditSiteRoot->setText(QString::fromUtf8(folder));
      dialog.ButtonAddSiteRoot->click();
    }
    EXPECT_EQ(Items(dialog.ListSiteRoots), (std::vector<std::string>{"/srv/www/", "/home/a/"}));
    EXPECT_TRUE(dialog.EditSiteRoot->text().isEmpty());
    dialog.EditIndexFiles->setText(" top.html;index.htm ");
    dialog.Button1->click();
  };
  ASSERT_TRUE(window_->RunAction(TActionId::Config));
  const TDataNode& tree = window_->DataTree();
  EXPECT_EQ(tree.ReadValue("Settings\\current\\Site\\Roots"), "/srv/www/;/home/a/");
  EXPECT_EQ(tree.ReadValue("Settings\\current\\Site\\IndexFiles"), "top.html;index.htm");
  const TSiteRoot* site = window_->FileList().Sites.For("/srv/www/p.html");
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->IndexFiles, (std::vector<std::string>{"top.html", "index.htm"}));
}

TEST_F(SettingsDialogTest, EveryOpenEditorTakesTheSetWhenTheDialogCloses) {
  Open({Add("a.txt", "x\n")});
  Editor()->insert("y");
  ASSERT_TRUE(Editor()->isUndoAvailable());
  bool cancel = false;
  window_->Config().RunDialog = [&](TFormTarvSettings& dialog) {
    if (cancel) return dialog.Button2->click();
    dialog.findChild<QCheckBox*>("CheckBoxWordWrap")->setChecked(false);
    dialog.Button1->click();
  };
  ASSERT_TRUE(window_->RunAction(TActionId::Config));
  EXPECT_EQ(Editor()->wrapMode(), QsciScintilla::WrapNone);
  EXPECT_FALSE(Editor()->isUndoAvailable());

  // Cancel assigns the set as well: a change made meanwhile shows.
  Prop().TabSpaceCount = 4;
  cancel = true;
  ASSERT_TRUE(window_->RunAction(TActionId::Config));
  EXPECT_EQ(Editor()->tabWidth(), 4);
}

}  // namespace
}  // namespace tarvel
