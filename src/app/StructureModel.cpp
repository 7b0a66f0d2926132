#include "app/StructureModel.h"

#include <QIcon>
#include <string>
#include <utility>

#include "parse/HElement.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr int32_t kCaptionBytes = 64;

bool IsShown(const THElement& node) { return node.Kind == nkElement || node.Kind == nkText; }

QIcon NodeIcon(const THElement& node) {
  static const QIcon element(QStringLiteral(":/icons/node-element.svg"));
  static const QIcon text(QStringLiteral(":/icons/node-text.svg"));
  return node.Kind == nkElement ? element : text;
}

}  // namespace

TStructureModel::TStructureModel(QObject* parent) : QAbstractItemModel(parent) {}

void TStructureModel::SetTop(const THElement* top) {
  beginResetModel();
  top_ = top;
  shown_.clear();
  rows_.clear();
  endResetModel();
}

const THElement* TStructureModel::Node(const QModelIndex& index) {
  return index.isValid() ? static_cast<const THElement*>(index.internalPointer()) : nullptr;
}

QString TStructureModel::Caption(const THElement& node) {
  const std::string text =
      node.Kind == nkElement
          ? node.Name
          : TruncateText(NormalizeBlanks(std::string(node.NodeText())), kCaptionBytes);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const std::vector<const THElement*>& TStructureModel::Shown(const THElement* node) const {
  auto [found, added] = shown_.try_emplace(node);
  if (added && node->Kind != nkText) {
    for (const THElement* child : node->Children) {
      if (!IsShown(*child)) continue;
      rows_[child] = static_cast<int>(found->second.size());
      found->second.push_back(child);
    }
  }
  return found->second;
}

const THElement* TStructureModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? Node(index) : top_;
}

QModelIndex TStructureModel::index(int row, int column, const QModelIndex& parent) const {
  const THElement* node = NodeOf(parent);
  if (node == nullptr || column != 0 || row < 0) return {};
  const auto& shown = Shown(node);
  if (static_cast<size_t>(row) >= shown.size()) return {};
  return createIndex(row, 0, const_cast<THElement*>(shown[static_cast<size_t>(row)]));
}

QModelIndex TStructureModel::parent(const QModelIndex& child) const {
  const THElement* node = Node(child);
  if (node == nullptr || node->Parent == top_ || node->Parent == nullptr) return {};
  const THElement* up = node->Parent;
  return createIndex(rows_.at(up), 0, const_cast<THElement*>(up));
}

int TStructureModel::rowCount(const QModelIndex& parent) const {
  const THElement* node = NodeOf(parent);
  if (node == nullptr || parent.column() > 0) return 0;
  return static_cast<int>(Shown(node).size());
}

int TStructureModel::columnCount(const QModelIndex&) const { return 1; }

// Asked for every row drawn: answered from the node's own children, without
// reading them all into the cache.
bool TStructureModel::hasChildren(const QModelIndex& parent) const {
  const THElement* node = NodeOf(parent);
  if (node == nullptr || node->Kind == nkText) return false;
  if (const auto found = shown_.find(node); found != shown_.end()) return !found->second.empty();
  for (const THElement* child : node->Children)
    if (IsShown(*child)) return true;
  return false;
}

QVariant TStructureModel::data(const QModelIndex& index, int role) const {
  const THElement* node = Node(index);
  if (node == nullptr) return {};
  if (role == Qt::DisplayRole) return Caption(*node);
  if (role == Qt::DecorationRole) return NodeIcon(*node);
  return {};
}

void TNodeListModel::SetNodes(std::vector<const THElement*> nodes) {
  beginResetModel();
  nodes_ = std::move(nodes);
  endResetModel();
}

int TNodeListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(nodes_.size());
}

QVariant TNodeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<size_t>(index.row()) >= nodes_.size()) return {};
  const THElement& node = *nodes_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) return TStructureModel::Caption(node);
  if (role == Qt::DecorationRole) return NodeIcon(node);
  return {};
}

}  // namespace tarvel
