#include "app/MessageListDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppMessages.h"
#include "app/ExplanationPane.h"
#include "app/QtText.h"
#include "files/MessageCatalogue.h"
#include "files/MessageExplanations.h"

namespace tarvel {
namespace {

enum TColumn : int { colCode, colKey, colLevel, colText, colCount };

// What a search looks in: the row and its explanation.
QString SearchedText(const TMessageDef& def) {
  QString text = QString::number(def.code) + ' ' + QtText(def.key) + ' ' + QtText(def.text);
  if (const TMessageExplanation* entry = ExplanationOf(def.key))
    for (const std::string* field : {&entry->meaning, &entry->why, &entry->causes, &entry->fix,
                                     &entry->before, &entry->after})
      text += ' ' + QString::fromStdString(*field);
  return text;
}

constexpr int kRowRole = Qt::UserRole;  // the row's index in the catalogue

}  // namespace

TMessageListDialog::TMessageListDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MessageListDialog"));
  setWindowTitle(QtText(AppText::MessageListCaption));
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QtText(AppText::MessageSearchHint));
  search_->setClearButtonEnabled(true);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  list_ = new QTreeWidget(splitter);
  list_->setColumnCount(colCount);
  list_->setHeaderLabels({QStringLiteral("コード"), QStringLiteral("キー"),
                          QStringLiteral("レベル"), QStringLiteral("テキスト")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  pane_ = new TExplanationPane(splitter);
  const auto catalogue = MessageCatalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const TMessageDef& def = *catalogue[i];
    auto* row = new QTreeWidgetItem(list_, {QString::number(def.code), QtText(def.key),
                                            QString::number(def.Level()), QtText(def.text)});
    row->setData(colCode, kRowRole, static_cast<int>(i));
    row->setData(colText, Qt::UserRole, SearchedText(def));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(splitter);
  resize(720, 560);
  connect(search_, &QLineEdit::textChanged, this, &TMessageListDialog::Search);
  connect(list_, &QTreeWidget::currentItemChanged, this, &TMessageListDialog::ShowChosen);
}

TMessageListDialog* TMessageListDialog::ShowFor(QWidget* from, std::string_view key) {
  QWidget* window = from->window();
  auto* dialog = window->findChild<TMessageListDialog*>(QStringLiteral("MessageListDialog"));
  if (dialog == nullptr) dialog = new TMessageListDialog(window);
  if (!key.empty()) {
    dialog->search_->clear();
    dialog->Choose(key);
  } else if (dialog->list_->currentItem() == nullptr) {
    dialog->list_->setCurrentItem(dialog->list_->topLevelItem(0));
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

void TMessageListDialog::Search(const QString& words) {
  const QStringList parts = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    const QString text = row->data(colText, Qt::UserRole).toString();
    bool shown = true;
    for (const QString& part : parts) shown = shown && text.contains(part, Qt::CaseInsensitive);
    row->setHidden(!shown);
  }
  QTreeWidgetItem* current = list_->currentItem();
  if (current != nullptr && !current->isHidden()) return;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->isHidden()) continue;
    list_->setCurrentItem(list_->topLevelItem(i));
    return;
  }
  list_->setCurrentItem(nullptr);
}

void TMessageListDialog::Choose(std::string_view key) {
  const QString wanted = QtText(key);
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->text(colKey) != wanted) continue;
    list_->setCurrentItem(list_->topLevelItem(i));
    list_->scrollToItem(list_->currentItem());
    return;
  }
  list_->setCurrentItem(list_->topLevelItem(0));
}

void TMessageListDialog::ShowChosen() {
  const QTreeWidgetItem* row = list_->currentItem();
  if (row == nullptr) {
    pane_->Explain(nullptr);
    return;
  }
  pane_->Explain(MessageCatalogue()[static_cast<size_t>(row->data(colCode, kRowRole).toInt())]);
}

}  // namespace tarvel
