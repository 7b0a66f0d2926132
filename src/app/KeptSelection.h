// The file list view's selection and current row, kept by the files they
// show, so that they outlive a change that rebuilds the rows (adding files
// sorts the list, removing drops rows).
#pragma once

#include <string>
#include <unordered_set>

class QModelIndex;
class QTreeView;

namespace tarvel {

class TFileList;

class TKeptSelection {
 public:
  // What `view` selects of `list` now.
  TKeptSelection(const QTreeView& view, const TFileList& list);

  // Selects again the rows of the kept files that are still listed. The
  // current row is the kept one; when its file went, the row now at its
  // place, selected when nothing else is.
  void Restore(QTreeView& view, const TFileList& list) const;

 private:
  std::unordered_set<std::string> selected_;
  std::string current_;
  int currentRow_ = -1;
};

// The file list's row that an index of `view` shows, when the view sorts or
// filters the list through a proxy; -1 for an invalid index.
int ListRowOf(const QTreeView& view, const QModelIndex& index);
// The index of `view` that shows the list's row `row` in `column`; invalid
// when the filter hides it.
QModelIndex ViewIndexOf(const QTreeView& view, int row, int column = 0);

// Makes the current row of `view` one that is selected, so that the keys
// act on what the user sees marked: the first selected row, or the first
// row, when there is no current row; the current row itself when nothing
// is selected.
void SelectCurrentRow(QTreeView& view);

}  // namespace tarvel
