#include "app/ErrorView.h"

#include <QHeaderView>
#include <QIcon>

#include "app/AppMessages.h"
#include "parse/HErrors.h"
#include "parse/LineCounter.h"

namespace tarvel {
namespace {

enum TColumn : int { colMessage, colPlace, colCount };

// Levels 0 to 3 have their icons; any other code gets the one of level 9.
QIcon LevelIcon(int32_t code) {
  const int32_t level = MessageLevel(code);
  const int32_t shown = level >= 0 && level <= 3 ? level : 9;
  return QIcon(QStringLiteral(":/icons/level-%1.svg").arg(shown));
}

QString PlaceText(const TTextPlace& place) {
  const std::string text = FormatMessage(
      AppText::MessagePlace, {std::to_string(place.Line), std::to_string(place.Column)});
  return QString::fromStdString(text);
}

}  // namespace

TErrorView::TErrorView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("ErrorView"));
  setColumnCount(colCount);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(16, 16));
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(colMessage, QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(colPlace, QHeaderView::ResizeToContents);
}

void TErrorView::Fill(const THErrors* errors, std::string_view text) {
  setUpdatesEnabled(false);
  clear();
  const int32_t count = errors != nullptr ? errors->Count() : 0;
  TLineCounter lines(text);  // the list is in position order: one pass
  QList<QTreeWidgetItem*> rows;
  rows.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    auto* row = new QTreeWidgetItem;
    row->setIcon(colMessage, LevelIcon(errors->Codes(i)));
    const std::string shown =
        FormatMessage(AppText::MessageWithKey, {errors->Messages(i), errors->Defs(i).key});
    row->setText(colMessage, QString::fromStdString(shown));
    row->setText(colPlace, PlaceText(lines.At(errors->Positions(i))));
    rows.append(row);
  }
  addTopLevelItems(rows);
  setUpdatesEnabled(true);
  setEnabled(true);
}

int TErrorView::ChosenMessage() const {
  const QList<QTreeWidgetItem*> chosen = selectedItems();
  return chosen.isEmpty() ? -1 : indexOfTopLevelItem(chosen.front());
}

}  // namespace tarvel
