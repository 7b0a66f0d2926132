// The settings dialog's tab of the folders checked as web sites.
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppMessages.h"
#include "app/SettingsDialog.h"
#include "app/TFormTarvMain.h"
#include "defs/ProgramSettings.h"
#include "files/ProjectFile.h"
#include "files/SiteRoots.h"

namespace tarvel {

QWidget* TFormTarvSettings::BuildSiteTab() {
  EditSiteRoot = new QLineEdit;
  ButtonAddSiteRoot = new QPushButton(QString::fromUtf8(AppText::SiteAdd));
  ListSiteRoots = new QListWidget;
  ButtonDeleteSiteRoot = new QPushButton(QString::fromUtf8(AppText::SiteDelete));
  EditIndexFiles = new QLineEdit;
  // Empty stands for the usual index pages.
  EditIndexFiles->setPlaceholderText(QStringLiteral("index.html;index.htm"));
  connect(ButtonAddSiteRoot, &QPushButton::clicked, this, &TFormTarvSettings::AddSiteRoot);
  connect(EditSiteRoot, &QLineEdit::returnPressed, this, &TFormTarvSettings::AddSiteRoot);
  connect(ButtonDeleteSiteRoot, &QPushButton::clicked, this,
          [this] { qDeleteAll(ListSiteRoots->selectedItems()); });

  auto* group = new QGroupBox(QString::fromUtf8(AppText::SiteRootsGroup));
  auto* layout = new QVBoxLayout(group);
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(EditSiteRoot);
  addRow->addWidget(ButtonAddSiteRoot);
  layout->addLayout(addRow);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(ListSiteRoots);
  listRow->addWidget(ButtonDeleteSiteRoot, 0, Qt::AlignTop);
  layout->addLayout(listRow);
  auto* indexRow = new QHBoxLayout;
  indexRow->addWidget(new QLabel(QString::fromUtf8(AppText::IndexFilesLabel)));
  indexRow->addWidget(EditIndexFiles);
  layout->addLayout(indexRow);
  return group;
}

// A folder is kept as a full path, once.
void TFormTarvSettings::AddSiteRoot() {
  const QString text = EditSiteRoot->text().trimmed();
  if (text.isEmpty()) return;
  const QString folder =
      QString::fromStdString(RootFolder(QFileInfo(text).absoluteFilePath().toStdString()));
  if (ListSiteRoots->findItems(folder, Qt::MatchExactly).isEmpty()) ListSiteRoots->addItem(folder);
  EditSiteRoot->clear();
}

void TFormTarvSettings::LoadSite() {
  const TDataNode& tree = window_.DataTree();
  ListSiteRoots->clear();
  const std::string roots = tree.ReadValue(SettingTreePath(TSettingId::SiteRoots));
  for (const std::string_view folder : SplitNames(roots, ";"))
    ListSiteRoots->addItem(QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())));
  EditIndexFiles->setText(
      QString::fromStdString(tree.ReadValue(SettingTreePath(TSettingId::SiteIndexFiles))));
}

void TFormTarvSettings::StoreSite() {
  std::string roots;
  for (int i = 0; i < ListSiteRoots->count(); ++i) {
    if (!roots.empty()) roots += ';';
    roots += ListSiteRoots->item(i)->text().toStdString();
  }
  window_.DataTree().WriteValue(SettingTreePath(TSettingId::SiteRoots), roots);
  window_.DataTree().WriteValue(SettingTreePath(TSettingId::SiteIndexFiles),
                                EditIndexFiles->text().trimmed().toStdString());
}

void TFormTarvSettings::ResetSite() {
  ListSiteRoots->clear();
  EditIndexFiles->setText(
      QString::fromLatin1(SettingItem(TSettingId::SiteIndexFiles).DefaultValue));
}

}  // namespace tarvel
