#include "app/FileListModel.h"

#include <QMetaObject>
#include <QString>
#include <QThread>

#include "app/Icons.h"

namespace tarvel {
namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr const char* kHeaders[] = {"ファイル名", "フォルダ", "種類", "タイトル", "情報"};

}  // namespace

TFileListModel::TFileListModel(TFileList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  list_.OnRowChanged = [this](int32_t row) {
    if (QThread::currentThread() == thread())
      ShowRowChanged(row);
    else
      QMetaObject::invokeMethod(
          this, [this, row] { ShowRowChanged(row); }, Qt::QueuedConnection);
  };
  list_.OnRowsReset = [this] { ShowRowsReset(); };
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.Count();
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= list_.Count()) return {};
  const TFileListRow& row = list_.Rows(index.row());
  if (role == Qt::DecorationRole && index.column() == colName)
    return RowIcon(row.Icon, row.StateIcon);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case colName: return Text(row.Record->Name());
    case colFolder: return Text(row.Record->Folder());
    case colKind: return Text(KindText(row.Record->Kind()));
    case colTitle: return Text(row.Title);
    case colInfo: return Text(row.Info);
    default: return {};
  }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= colCount)
    return {};
  return QString::fromUtf8(kHeaders[section]);
}

void TFileListModel::ShowRowChanged(int32_t row) {
  if (row < 0 || row >= list_.Count()) return;
  emit dataChanged(index(row, 0), index(row, colCount - 1));
}

void TFileListModel::ShowRowsReset() {
  beginResetModel();
  endResetModel();
}

}  // namespace tarvel
