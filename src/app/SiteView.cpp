#include "app/SiteView.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/FileListModel.h"
#include "app/MainActions.h"
#include "defs/RegMng.h"

namespace tarvel {
namespace {

// The filter's actions in the order of TSiteFilter.
constexpr TActionId kFilterActions[] = {TActionId::FilterAll, TActionId::FilterProblems,
                                        TActionId::FilterErrors, TActionId::FilterBrokenLinks,
                                        TActionId::FilterOrphans};

// The widths a column starts with; -1 leaves Qt's.
constexpr int kWidths[] = {150, 150, -1, 150, 100, 50, 50, 70};
static_assert(std::size(kWidths) == TFileListModel::colCount);

// "すべてのファイル(&A)" as a list entry: "すべてのファイル".
QString WithoutAccelerator(QString caption) {
  return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
}

// Rows pass by the findings of their files.
class TSiteFilterModel final : public QSortFilterProxyModel {
 public:
  TSiteFilterModel(const TFileListModel& model, const TSiteView& site, QObject* parent)
      : QSortFilterProxyModel(parent), model_(model), site_(site) {}
  void Refilter() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
    const TFileList& list = model_.List();
    if (sourceRow < 0 || sourceRow >= list.Count()) return false;
    return site_.Findings().Passes(list.Rows(sourceRow), site_.Filter(), site_.HideNotices());
  }

 private:
  const TFileListModel& model_;
  const TSiteView& site_;
};

}  // namespace

TSiteView::TSiteView(TFileListModel& model, QTreeView& view, TMainActions& actions)
    : QObject(&view), model_(model), view_(view), actions_(actions) {
  auto* proxy = new TSiteFilterModel(model, *this, this);
  proxy->setSourceModel(&model);
  proxy->setSortRole(TFileListModel::kSortRole);
  proxy_ = proxy;
  view.setModel(proxy);
  // Unsorted until the user asks: the list's own order, HTML first.
  view.header()->setSortIndicator(-1, Qt::AscendingOrder);
  view.setSortingEnabled(true);
  view.header()->setSortIndicatorShown(true);
  view.header()->setStretchLastSection(true);
  for (int column = 0; column < TFileListModel::colCount; ++column)
    if (kWidths[column] > 0) view.setColumnWidth(column, kWidths[column]);
  model.ShowFindings(&findings_);

  filterGroup_ = new QActionGroup(this);
  for (const TActionId id : kFilterActions) {
    QAction* action = actions.Get(id);
    action->setChecked(id == TActionId::FilterAll);
    filterGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] {
      const auto index = std::find(std::begin(kFilterActions), std::end(kFilterActions), id) -
                         std::begin(kFilterActions);
      SetFilter(static_cast<TSiteFilter>(index), hideNotices_);
    });
  }
  QAction* hide = actions.Get(TActionId::HideNotices);
  hide->setChecked(false);
  connect(hide, &QAction::toggled, this, [this](bool on) { SetFilter(filter_, on); });
}

TSiteView::~TSiteView() = default;

void TSiteView::TakeFindings(TSiteFindings findings) {
  findings_ = std::move(findings);
  PageTaken();
}

void TSiteView::PageTaken() {
  model_.ShowFindings(&findings_);
  Refilter();
  emit FindingsChanged();
}

void TSiteView::SetFilter(TSiteFilter filter, bool hideNotices) {
  filter_ = filter;
  hideNotices_ = hideNotices;
  actions_.Get(kFilterActions[static_cast<size_t>(filter)])->setChecked(true);
  actions_.Get(TActionId::HideNotices)->setChecked(hideNotices);
  if (filterBox_ != nullptr) filterBox_->setCurrentIndex(static_cast<int>(filter));
  Refilter();
}

void TSiteView::Refilter() { static_cast<TSiteFilterModel*>(proxy_)->Refilter(); }

void TSiteView::AddToToolBar(QToolBar* toolBar) {
  filterBox_ = new QComboBox(toolBar);
  filterBox_->setObjectName(QStringLiteral("FilterBox"));
  for (const TActionId id : kFilterActions)
    filterBox_->addItem(WithoutAccelerator(actions_.Get(id)->text()));
  filterBox_->setCurrentIndex(static_cast<int>(filter_));
  toolBar->addSeparator();
  toolBar->addWidget(filterBox_);
  toolBar->addAction(actions_.Get(TActionId::HideNotices));
  connect(filterBox_, &QComboBox::activated, this,
          [this](int index) { SetFilter(static_cast<TSiteFilter>(index), hideNotices_); });
}

void TSiteView::LoadLayout(TRegManager& settings) {
  const QStringList widths =
      QString::fromStdString(settings.Filer("ListColumns").ReadString()).split(',');
  for (int column = 0; column < widths.size() && column < TFileListModel::colCount - 1; ++column) {
    bool number = false;
    const int width = widths[column].toInt(&number);
    if (number && width > 0) view_.setColumnWidth(column, width);
  }
  const int sortColumn = settings.Filer("ListSortColumn").ReadInteger();
  const Qt::SortOrder order =
      settings.Filer("ListSortOrder").ReadInteger() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
  if (sortColumn >= 0 && sortColumn < TFileListModel::colCount)
    view_.sortByColumn(sortColumn, order);
  const int filter = settings.Filer("ListFilter").ReadInteger();
  SetFilter(filter >= 0 && filter < static_cast<int>(std::size(kFilterActions))
                ? static_cast<TSiteFilter>(filter)
                : TSiteFilter::All,
            settings.Filer("HideNotices").ReadBool());
}

// The last column stretches to the view's edge: its width is not the user's.
void TSiteView::SaveLayout(TRegManager& settings) const {
  QStringList widths;
  for (int column = 0; column < TFileListModel::colCount - 1; ++column)
    widths << QString::number(view_.columnWidth(column));
  settings.Filer("ListColumns").WriteString(widths.join(',').toStdString());
  const int sortColumn = view_.header()->sortIndicatorSection();
  settings.Filer("ListSortColumn")
      .WriteInteger(sortColumn >= 0 && sortColumn < TFileListModel::colCount ? sortColumn : -1);
  settings.Filer("ListSortOrder")
      .WriteInteger(view_.header()->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0);
  settings.Filer("ListFilter").WriteInteger(static_cast<int32_t>(filter_));
  settings.Filer("HideNotices").WriteBool(hideNotices_);
}

}  // namespace tarvel
