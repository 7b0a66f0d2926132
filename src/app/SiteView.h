// The file list as a view of the site: the count columns read the findings
// of the last run, any column sorts, and a filter shows all files, the
// pages with problems, with errors or with broken links, with level-3
// notices hidden or not, or the files no page links to. The filter is on
// the tool bar and in the ツール menu; the widths of the columns, the sort
// and the filter are kept in the INI file.
#pragma once

#include <QObject>
#include <cstdint>

#include "files/SiteFindings.h"

class QActionGroup;
class QComboBox;
class QModelIndex;
class QSortFilterProxyModel;
class QToolBar;
class QTreeView;

namespace tarvel {

class TFileListModel;
class TMainActions;
class TRegManager;

class TSiteView : public QObject {
  Q_OBJECT

 public:
  // Puts the sorted and filtered list into `view` and binds the filter's
  // actions.
  TSiteView(TFileListModel& model, QTreeView& view, TMainActions& actions);
  ~TSiteView() override;

  const TSiteFindings& Findings() const { return findings_; }
  // The findings of a run over the list, in place of the last ones.
  void TakeFindings(TSiteFindings findings);
  // The findings of one page checked on its own: the sink it gives its row
  // to, then PageTaken.
  TCheckSink& PageSink() { return findings_; }
  void PageTaken();

  TSiteFilter Filter() const { return filter_; }
  bool HideNotices() const { return hideNotices_; }
  void SetFilter(TSiteFilter filter, bool hideNotices);

  // The filter's choices on `toolBar`, kept in step with the actions.
  void AddToToolBar(QToolBar* toolBar);
  QComboBox* FilterBox() const { return filterBox_; }

  // The column widths, the sort and the filter, from the INI file and back.
  void LoadLayout(TRegManager& settings);
  void SaveLayout(TRegManager& settings) const;

 signals:
  // The findings changed: a run ended or a page was checked on its own.
  void FindingsChanged();

 private:
  void Refilter();

  TFileListModel& model_;
  QTreeView& view_;
  TMainActions& actions_;
  QSortFilterProxyModel* proxy_;
  QActionGroup* filterGroup_;
  QComboBox* filterBox_ = nullptr;
  TSiteFindings findings_;
  TSiteFilter filter_ = TSiteFilter::All;
  bool hideNotices_ = false;
};

}  // namespace tarvel
