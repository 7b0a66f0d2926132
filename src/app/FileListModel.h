// The file list as the list view shows it: a model that reads the core's
// rows, with no copy of them, and hears of their changes. Row changes may
// come from the check run's worker threads; they reach the view on its own
// thread.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>

#include "files/FileList.h"

namespace tarvel {

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn : int { colName, colFolder, colKind, colTitle, colInfo, colCount };

  // Takes the list's OnRowChanged and OnRowsReset.
  explicit TFileListModel(TFileList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  TFileList& List() const { return list_; }

 private:
  // On the view's thread.
  void ShowRowChanged(int32_t row);
  void ShowRowsReset();

  TFileList& list_;
};

}  // namespace tarvel
