#include "app/KeptSelection.h"

#include <QAbstractProxyModel>
#include <QItemSelection>
#include <QTreeView>
#include <algorithm>

#include "files/FileList.h"

namespace tarvel {
namespace {

constexpr auto kSelectRow = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;

const QAbstractProxyModel* ProxyOf(const QTreeView& view) {
  return qobject_cast<const QAbstractProxyModel*>(view.model());
}

// The model the list's rows are the rows of.
const QAbstractItemModel* ListModelOf(const QTreeView& view) {
  const QAbstractProxyModel* proxy = ProxyOf(view);
  return proxy != nullptr ? proxy->sourceModel() : view.model();
}

}  // namespace

int ListRowOf(const QTreeView& view, const QModelIndex& index) {
  if (!index.isValid()) return -1;
  const QAbstractProxyModel* proxy = ProxyOf(view);
  return proxy != nullptr ? proxy->mapToSource(index).row() : index.row();
}

QModelIndex ViewIndexOf(const QTreeView& view, int row, int column) {
  const QModelIndex index = ListModelOf(view)->index(row, column);
  const QAbstractProxyModel* proxy = ProxyOf(view);
  return proxy != nullptr ? proxy->mapFromSource(index) : index;
}

TKeptSelection::TKeptSelection(const QTreeView& view, const TFileList& list) {
  const QItemSelectionModel* model = view.selectionModel();
  for (const QModelIndex& index : model->selectedRows()) {
    const int row = ListRowOf(view, index);
    if (row >= 0 && row < list.Count()) selected_.insert(list.Rows(row).Record->FileName);
  }
  const int current = ListRowOf(view, model->currentIndex());
  if (current >= 0 && current < list.Count()) {
    currentRow_ = current;
    current_ = list.Rows(currentRow_).Record->FileName;
  }
}

// One range per run of selected rows: a selection of thousands of rows is
// made in one step.
void TKeptSelection::Restore(QTreeView& view, const TFileList& list) const {
  const QAbstractItemModel* model = ListModelOf(view);
  const int lastColumn = model->columnCount() - 1;
  QItemSelection selection;
  int runStart = -1;
  int currentRow = -1;
  for (int row = 0; row <= list.Count(); ++row) {
    const bool kept = row < list.Count() && selected_.contains(list.Rows(row).Record->FileName);
    if (kept && runStart < 0) runStart = row;
    if (!kept && runStart >= 0) {
      selection.select(model->index(runStart, 0), model->index(row - 1, lastColumn));
      runStart = -1;
    }
    if (row < list.Count() && currentRow_ >= 0 && list.Rows(row).Record->FileName == current_)
      currentRow = row;
  }
  QItemSelectionModel* selectionModel = view.selectionModel();
  const QAbstractProxyModel* proxy = ProxyOf(view);
  selectionModel->select(proxy != nullptr ? proxy->mapSelectionFromSource(selection) : selection,
                         kSelectRow);
  if (currentRow >= 0) {
    selectionModel->setCurrentIndex(ViewIndexOf(view, currentRow), QItemSelectionModel::NoUpdate);
  } else if (currentRow_ >= 0 && list.Count() > 0) {
    const QModelIndex place = ViewIndexOf(view, std::min(currentRow_, list.Count() - 1));
    selectionModel->setCurrentIndex(place, selection.isEmpty() ? kSelectRow
                                                               : QItemSelectionModel::NoUpdate);
  }
  SelectCurrentRow(view);
}

void SelectCurrentRow(QTreeView& view) {
  const QAbstractItemModel* model = view.model();
  if (model->rowCount() == 0) return;
  QItemSelectionModel* selection = view.selectionModel();
  QModelIndex current = selection->currentIndex();
  if (!current.isValid()) {
    const QModelIndexList selected = selection->selectedRows();
    current = selected.isEmpty() ? model->index(0, 0)
                                 : *std::min_element(selected.begin(), selected.end());
  }
  selection->setCurrentIndex(current, selection->hasSelection() ? QItemSelectionModel::NoUpdate
                                                                : kSelectRow);
}

}  // namespace tarvel
