// The settings dialog: on five tabs the check options, the extension lists
// that classify files, the HTML 4.01 end-tag report, the editor's
// appearance and behaviour, and the folders checked as web sites. It reads
// the main window's three stores when it is made (the settings tree's
// Settings\current, the INI items and the check marks, EditorProp1) and
// writes them back only on OK; the button that deletes the check records
// acts at once.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "defs/EditorProp.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tarvel {

class TFormTarvMain;

// Whether `text` may be added as an extension next to `lists`: only the
// characters + - 0-9 = A-Z _ a-z ~, and its lower case in none of them
// (compared ignoring case). The empty text passes.
bool ValidExtension(const std::string& text, const std::vector<std::vector<std::string>>& lists);

class TFormTarvSettings : public QDialog {
  Q_OBJECT

 public:
  // One of the four extension groups: HTML, text, image, excluded.
  struct TExtGroup {
    QLineEdit* Edit = nullptr;
    QPushButton* Add = nullptr;
    QListWidget* List = nullptr;
    QPushButton* Delete = nullptr;
  };

  // Builds the tabs and loads them (FormShow): made for one showing.
  explicit TFormTarvSettings(TFormTarvMain& window);

  void FormShow();
  // OK: stores every control, then accepts.
  void Button1Click();
  // Resets the controls of the active tab only; stores nothing.
  void Button3Click();
  void ButtonClearRecClick();

  // The extension editor of group `n` (0 to 3).
  void EditChange(int n);
  void AddClick(int n);
  void DeleteClick(int n);
  void ListBoxClick();

  QTabWidget* PageControl1 = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // cancel
  QPushButton* Button3 = nullptr;  // restore defaults
  // 全般
  QCheckBox* CheckBoxChkLinks = nullptr;
  QCheckBox* CheckBoxChkSkip = nullptr;
  QCheckBox* CheckBoxRecChk = nullptr;
  QLineEdit* EditMaxRecCount = nullptr;
  QPushButton* ButtonClearRec = nullptr;
  QCheckBox* CheckBoxAutoChkOpen = nullptr;
  QCheckBox* CheckBoxHtml5 = nullptr;
  // The rules of the page's DTD that the tables leave out, as the W3C
  // validator applies them.
  QCheckBox* CheckBoxChkStrict = nullptr;
  // ファイルの種類
  std::array<TExtGroup, 4> ExtGroups{};
  // 構文チェック
  QCheckBox* CheckBoxEndTagRep = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  // エディタ動作
  QFontComboBox* FontNameComboBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;  // font size
  QComboBox* ComboBox2 = nullptr;  // tab width
  QCheckBox* CheckBoxNmLine = nullptr;
  QCheckBox* CheckBoxTabIndent = nullptr;
  QLabel* LabelWrap = nullptr;
  QLineEdit* EditWrapByte = nullptr;
  QLineEdit* EditFollowStr = nullptr;
  QLineEdit* EditLeadStr = nullptr;
  QLineEdit* EditPunctuationStr = nullptr;
  // サイト: the site roots, one folder an item, and their index pages
  QLineEdit* EditSiteRoot = nullptr;
  QPushButton* ButtonAddSiteRoot = nullptr;
  QListWidget* ListSiteRoots = nullptr;
  QPushButton* ButtonDeleteSiteRoot = nullptr;
  QLineEdit* EditIndexFiles = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildGeneralTab();
  QWidget* BuildFileKindsTab();
  QGroupBox* BuildExtGroup(int n);
  QWidget* BuildSyntaxTab();
  QWidget* BuildEditorTab();
  QGroupBox* BuildFontGroup();
  QGroupBox* BuildDisplayGroup();
  QGroupBox* BuildCaretGroup();
  QGroupBox* BuildWrapGroup();
  QCheckBox* PropBox(const char* name, const char* caption, bool TEditorProp::*member);
  QWidget* BuildSiteTab();

  void LoadGeneral();
  void LoadExtensions();
  void LoadEndTags();
  void LoadEditor(const TEditorProp& prop);
  void StoreExtensions();
  void StoreEndTags();
  void StoreEditor(TEditorProp& prop) const;
  void StoreGeneral();
  void ResetGeneral();
  void ResetExtensions();
  void ResetEndTags();
  void ResetEditor();
  void LoadSite();
  void StoreSite();
  void ResetSite();
  void AddSiteRoot();

  std::vector<std::vector<std::string>> ExtensionLists() const;
  void UpdateAddButtons();

  TFormTarvMain& window_;
  // The editor tab's boxes that edit one switch of the property set each.
  std::vector<std::pair<QCheckBox*, bool TEditorProp::*>> propBoxes_;
};

}  // namespace tarvel
