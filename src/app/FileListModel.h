// The file list as the list view shows it: a model that reads the core's
// rows, with no copy of them, and hears of their changes. Row changes may
// come from the check run's worker threads; they reach the view on its own
// thread.
#pragma once

#include <QAbstractTableModel>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "files/FileList.h"
#include "files/SiteFindings.h"

class QTimer;

namespace tarvel {

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn : int {
    colName,
    colFolder,
    colKind,
    colTitle,
    colInfo,
    colErrors,
    colWarnings,
    colBrokenLinks,
    colCount
  };
  // What the columns sort by: the numbers of the count columns, the texts
  // of the others.
  static constexpr int kSortRole = Qt::UserRole;

  // Takes the list's OnRowChanged and OnRowsReset.
  explicit TFileListModel(TFileList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  TFileList& List() const { return list_; }
  // The count columns show `findings` (which outlives the model) from now
  // on; none before.
  void ShowFindings(const TSiteFindings* findings);

  // While a check run's workers write the rows, the view reads none of what
  // they write: it shows copies of the icons and columns that each row's
  // worker hands over with its change, a few times a second. Called on the
  // view's thread, before the workers start and after they have all ended.
  void BeginWorkerChanges();
  void EndWorkerChanges();

 private:
  struct TShownRow {
    int32_t icon = 0;
    int32_t stateIcon = 0;
    std::string title;
    std::string info;
  };
  // A row's icons, and its columns where they changed since the last change.
  struct TRowChange {
    int32_t row = 0;
    int32_t icon = 0;
    int32_t stateIcon = 0;
    bool newTitle = false;
    bool newInfo = false;
    std::string title;
    std::string info;
  };

  // On the view's thread.
  void ShowRowChanged(int32_t row);
  void ShowRowsReset();
  // On the thread that changed the row.
  void TakeWorkerChange(int32_t row);
  void ShowWorkerChanges();

  // A count of the row's page, null when no run has counted it: a page
  // restored from its record has no syntax messages to count.
  QVariant CountOf(const TFileListRow& row, int column) const;

  TFileList& list_;
  const TSiteFindings* findings_ = nullptr;
  std::atomic<bool> workersRun_ = false;
  std::vector<TShownRow> shown_;  // one per row while workers run
  // The columns last handed over, one per row; each row's worker alone
  // reads and writes its entry.
  std::vector<TShownRow> sent_;
  std::mutex pendingMutex_;
  std::vector<TRowChange> pending_;  // changes not yet shown
  QTimer* workerTimer_ = nullptr;
};

}  // namespace tarvel
