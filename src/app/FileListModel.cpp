#include "app/FileListModel.h"

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/Icons.h"
#include "app/QtText.h"

namespace tarvel {
namespace {

constexpr const char* kHeaders[] = {"ファイル名", "フォルダ", "種類", "タイトル",
                                    "情報",       "エラー",   "警告", "リンク切れ"};
static_assert(std::size(kHeaders) == TFileListModel::colCount);

// How often the workers' changes reach the view: icons move smoothly, and a
// site's thousands of changes cost a few dozen repaints a second.
constexpr int kWorkerChangesMs = 30;

}  // namespace

TFileListModel::TFileListModel(TFileList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  list_.OnRowChanged = [this](int32_t row) {
    if (workersRun_)
      TakeWorkerChange(row);
    else if (QThread::currentThread() == thread())
      ShowRowChanged(row);
    else
      QMetaObject::invokeMethod(
          this, [this, row] { ShowRowChanged(row); }, Qt::QueuedConnection);
  };
  list_.OnRowsReset = [this] { ShowRowsReset(); };
  workerTimer_ = new QTimer(this);
  workerTimer_->setInterval(kWorkerChangesMs);
  connect(workerTimer_, &QTimer::timeout, this, &TFileListModel::ShowWorkerChanges);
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
  const TShownRow* shown = workersRun_ ? &shown_[static_cast<size_t>(index.row())] : nullptr;
  if (role == Qt::DecorationRole && index.column() == colName)
    return shown ? RowIcon(shown->icon, shown->stateIcon) : RowIcon(row.Icon, row.StateIcon);
  if (index.column() >= colErrors) {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    const QVariant count = CountOf(row, index.column());
    return role == kSortRole && !count.isValid() ? QVariant(-1) : count;
  }
  if (role == kSortRole) return data(index, Qt::DisplayRole);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case colName: return QtText(row.Record->Name());
    case colFolder: return QtText(row.Record->Folder());
    case colKind: return QtText(KindText(row.Record->Kind()));
    case colTitle: return QtText(shown ? shown->title : row.Title);
    case colInfo: return QtText(shown ? shown->info : row.Info);
    default: return {};
  }
}

QVariant TFileListModel::CountOf(const TFileListRow& row, int column) const {
  if (findings_ == nullptr || (row.Html() == nullptr && row.StyleSheet() == nullptr)) return {};
  const TRowFindings& found = findings_->Of(row);
  if (!found.finished) return {};
  // The link pass counts the broken links of every page it checks; the
  // syntax messages are known only of pages checked in the run.
  if (column == colBrokenLinks) return found.counts.brokenLinks;
  if (!found.analysed) return {};
  return column == colErrors ? found.counts.errors : found.counts.warnings;
}

void TFileListModel::ShowFindings(const TSiteFindings* findings) {
  findings_ = findings;
  if (list_.Count() > 0)
    emit dataChanged(index(0, colErrors), index(list_.Count() - 1, colCount - 1));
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

void TFileListModel::BeginWorkerChanges() {
  shown_.clear();
  shown_.reserve(static_cast<size_t>(list_.Count()));
  for (int32_t row = 0; row < list_.Count(); ++row) {
    const TFileListRow& item = list_.Rows(row);
    shown_.push_back({item.Icon, item.StateIcon, item.Title, item.Info});
  }
  sent_ = shown_;
  workersRun_ = true;
  workerTimer_->start();
}

void TFileListModel::EndWorkerChanges() {
  workerTimer_->stop();
  workersRun_ = false;
  pending_.clear();
  shown_.clear();
  sent_.clear();
  if (list_.Count() > 0) emit dataChanged(index(0, 0), index(list_.Count() - 1, colCount - 1));
}

// Only the row's own worker writes it, and the view reads the copies alone.
// The workers call this one at a time, many times a page: only the columns
// that changed are copied.
void TFileListModel::TakeWorkerChange(int32_t row) {
  const TFileListRow& item = list_.Rows(row);
  TShownRow& sent = sent_[static_cast<size_t>(row)];
  TRowChange change;
  change.row = row;
  change.icon = item.Icon;
  change.stateIcon = item.StateIcon;
  if (item.Title != sent.title) {
    sent.title = item.Title;
    change.newTitle = true;
    change.title = item.Title;
  }
  if (item.Info != sent.info) {
    sent.info = item.Info;
    change.newInfo = true;
    change.info = item.Info;
  }
  const std::lock_guard lock(pendingMutex_);
  pending_.push_back(std::move(change));
}

void TFileListModel::ShowWorkerChanges() {
  std::vector<TRowChange> changes;
  {
    const std::lock_guard lock(pendingMutex_);
    changes.swap(pending_);
  }
  if (changes.empty()) return;
  int32_t first = changes.front().row;
  int32_t last = first;
  for (TRowChange& change : changes) {
    first = std::min(first, change.row);
    last = std::max(last, change.row);
    TShownRow& shown = shown_[static_cast<size_t>(change.row)];
    shown.icon = change.icon;
    shown.stateIcon = change.stateIcon;
    if (change.newTitle) shown.title = std::move(change.title);
    if (change.newInfo) shown.info = std::move(change.info);
  }
  emit dataChanged(index(first, 0), index(last, colCount - 1));
}

void TFileListModel::ShowRowsReset() {
  beginResetModel();
  endResetModel();
}

}  // namespace tarvel
