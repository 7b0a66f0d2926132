#include "app/ProblemsModel.h"

#include <algorithm>
#include <iterator>

#include "app/QtText.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

constexpr const char* kHeaders[] = {"ファイル", "行", "桁", "レベル", "コード", "キー", "メッセージ"};
static_assert(std::size(kHeaders) == TProblemsModel::colCount);

std::string_view FolderOf(std::string_view file) {
  const size_t slash = file.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : file.substr(0, slash);
}

// Orders two messages by one column; ties keep the list's order.
bool Less(const TProblemsModel::TProblem& a, const TProblemsModel::TProblem& b, int column) {
  const TFinding& x = a.Finding();
  const TFinding& y = b.Finding();
  switch (column) {
    case TProblemsModel::colFile: return a.page->file < b.page->file;
    case TProblemsModel::colLine: return x.start.Line < y.start.Line;
    case TProblemsModel::colColumn: return x.start.Column < y.start.Column;
    case TProblemsModel::colLevel: return x.Def().Level() < y.Def().Level();
    case TProblemsModel::colCode: return x.Def().code < y.Def().code;
    case TProblemsModel::colKey: return x.Def().key < y.Def().key;
    case TProblemsModel::colText: return x.text < y.text;
    default: return false;
  }
}

}  // namespace

TProblemsModel::TProblemsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TProblemsModel::Fill(const TSiteFindings& findings, const TFileList& list) {
  beginResetModel();
  all_.clear();
  countsPerKey_.assign(MessageCatalogue().size(), 0);
  folders_.clear();
  for (int32_t row = 0; row < list.Count(); ++row) {
    const TRowFindings& page = findings.Of(list.Rows(row));
    if (page.messages.empty()) continue;
    folders_.emplace_back(FolderOf(page.file));
    for (uint32_t i = 0; i < page.messages.size(); ++i) {
      all_.push_back({&page, i});
      ++countsPerKey_[page.messages[i].def];
    }
  }
  std::sort(folders_.begin(), folders_.end());
  folders_.erase(std::unique(folders_.begin(), folders_.end()), folders_.end());
  Reselect();
  endResetModel();
}

void TProblemsModel::SetFilter(int level, int key, const std::string& folder) {
  beginResetModel();
  level_ = level;
  key_ = key;
  folder_ = folder;
  Reselect();
  endResetModel();
}

bool TProblemsModel::Passes(const TProblem& problem) const {
  const TFinding& finding = problem.Finding();
  const int level = finding.Def().Level();
  if (level_ == kErrorLevels ? level > 2 : level_ != kAllLevels && level != level_) return false;
  if (key_ >= 0 && finding.def != key_) return false;
  if (folder_.empty()) return true;
  const std::string& file = problem.page->file;
  return file.size() > folder_.size() && file.starts_with(folder_) && file[folder_.size()] == '/';
}

// The shown rows in list order, then sorted as asked.
void TProblemsModel::Reselect() {
  shown_.clear();
  shown_.reserve(all_.size());
  for (uint32_t i = 0; i < all_.size(); ++i)
    if (Passes(all_[i])) shown_.push_back(i);
  if (sortColumn_ < 0) return;
  std::stable_sort(shown_.begin(), shown_.end(), [this](uint32_t a, uint32_t b) {
    return sortOrder_ == Qt::AscendingOrder ? Less(all_[a], all_[b], sortColumn_)
                                            : Less(all_[b], all_[a], sortColumn_);
  });
}

void TProblemsModel::sort(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged();
  sortColumn_ = column;
  sortOrder_ = order;
  Reselect();
  emit layoutChanged();
}

int TProblemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TProblemsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount;
}

QVariant TProblemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const TProblem& problem = At(index.row());
  const TFinding& finding = problem.Finding();
  switch (index.column()) {
    case colFile: return QtText(problem.page->file);
    case colLine: return finding.start.Line;
    case colColumn: return finding.start.Column;
    case colLevel: return finding.Def().Level();
    case colCode: return finding.Def().code;
    case colKey: return QtText(finding.Def().key);
    case colText: return QtText(finding.text);
    default: return {};
  }
}

QVariant TProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= colCount)
    return {};
  return QString::fromUtf8(kHeaders[section]);
}

}  // namespace tarvel
