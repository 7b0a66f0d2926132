// The page details dialog (ActionProp): the structure tree of the HTML
// source in the active editor tab and, for the node clicked, its
// attributes, ancestors, sibling elements and descendants; the click also
// selects the node's text in the editor behind the dialog.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QListView;
class QTabWidget;
class QTreeView;
class QTreeWidget;

namespace tarvel {

class TFormTarvMain;
class THElement;
class TSourceEditor;
class TNodeListModel;
class TStructureModel;

class TFormHProp : public QDialog {
  Q_OBJECT

 public:
  // Shows the tree of `root`, which must stay unchanged while the dialog
  // is open (it is modal); clicks select in `editor`.
  TFormHProp(const THElement& root, TSourceEditor* editor, QWidget* parent);

  // What a mouse click in the structure tree does, for its current node.
  void TreeView1Click();
  // What a click on `node` of the tree fills in and selects.
  void ShowNode(const THElement& node);

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheetStructure = nullptr;
  QTreeView* TreeView1 = nullptr;
  QWidget* Panel1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QListView* ListViewAncestor = nullptr;
  QListView* ListViewBrother = nullptr;
  QTreeView* TreeView2 = nullptr;

 private:
  void BuildLayout();
  QWidget* BuildPanel();
  void ClearViews();
  void ShowElement(const THElement& element);
  void ShowAncestors(const THElement& node);
  void KeepSelectionInSight();
  bool MoveOffCaretRow();

  TSourceEditor* editor_;
  TStructureModel* structure_;
  TStructureModel* descendants_;
  TNodeListModel* ancestors_;
  TNodeListModel* siblings_;
};

// ActionProp: checks the active page, so that its tree is current, then
// shows the dialog over it.
class TPageDetails {
 public:
  explicit TPageDetails(TFormTarvMain& window);

  void Execute();

  // Shows the dialog modally; tests put their own in.
  std::function<void(TFormHProp& dialog)> ShowDialog;

 private:
  TFormTarvMain& window_;
};

}  // namespace tarvel
