// The structure tree of a page as an item model: the elements and text runs
// under one node of the core's element tree, read from it as the view asks,
// so that a page of many nodes shows at once and no step recurses per level
// of nesting. Each item's internal pointer is the THElement it shows.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <unordered_map>
#include <vector>

namespace tarvel {

class THElement;

class TStructureModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // Shows the children of `top` (none when null); the tree must outlive the
  // model or be dropped from it by SetTop first.
  explicit TStructureModel(QObject* parent = nullptr);
  void SetTop(const THElement* top);

  // The node an index shows; null for an invalid index.
  static const THElement* Node(const QModelIndex& index);
  // The caption of a node in the tree: the element's name, or the text
  // run's blanks collapsed and trimmed, cut to 64 bytes.
  static QString Caption(const THElement& node);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // The children shown of `node`, read once and kept.
  const std::vector<const THElement*>& Shown(const THElement* node) const;
  const THElement* NodeOf(const QModelIndex& index) const;

  const THElement* top_ = nullptr;
  mutable std::unordered_map<const THElement*, std::vector<const THElement*>> shown_;
  // A shown node's row under its parent, known once the parent's children
  // were read (which happens before any index of the node is made).
  mutable std::unordered_map<const THElement*, int> rows_;
};

// A list of nodes by their tree captions, set in one step: a node deep in
// a page has as many ancestors as levels.
class TNodeListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void SetNodes(std::vector<const THElement*> nodes);
  const std::vector<const THElement*>& Nodes() const { return nodes_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<const THElement*> nodes_;
};

}  // namespace tarvel
