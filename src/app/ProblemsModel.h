// The problems window's list: every message of every page the last run
// checked, one row each, filtered by level, key and folder and sorted by
// any column. It holds two indices a message, so that a site's 100,000
// messages fill it at once; the texts stay with the findings.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "files/SiteFindings.h"

namespace tarvel {

class TProblemsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn : int { colFile, colLine, colColumn, colLevel, colCode, colKey, colText, colCount };
  // The level filter: one level, or every message of levels 0 to 2.
  static constexpr int kAllLevels = -1;
  static constexpr int kErrorLevels = 4;

  struct TProblem {
    const TRowFindings* page;
    uint32_t message;
    const TFinding& Finding() const { return page->messages[message]; }
  };

  explicit TProblemsModel(QObject* parent = nullptr);

  // Every message of the pages of `list` in list order, with the filter and
  // sort kept. `findings` must outlive the model or the next Fill.
  void Fill(const TSiteFindings& findings, const TFileList& list);
  // `level` kAllLevels, 0 to 3 or kErrorLevels; `key` a row of
  // MessageCatalogue() or -1 for all; `folder` a full path whose files are
  // shown, sub-folders too, or empty for all.
  void SetFilter(int level, int key, const std::string& folder);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  const TProblem& At(int row) const { return all_[shown_[static_cast<size_t>(row)]]; }
  int64_t Total() const { return static_cast<int64_t>(all_.size()); }
  // By row of MessageCatalogue(): how many messages of each the list holds.
  const std::vector<int64_t>& CountsPerKey() const { return countsPerKey_; }
  // The folders of the pages with messages, sorted, each once.
  const std::vector<std::string>& Folders() const { return folders_; }

 private:
  bool Passes(const TProblem& problem) const;
  void Reselect();

  std::vector<TProblem> all_;
  std::vector<uint32_t> shown_;  // indices into all_, in the order shown
  std::vector<int64_t> countsPerKey_;
  std::vector<std::string> folders_;
  int level_ = kAllLevels;
  int key_ = -1;
  std::string folder_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tarvel
