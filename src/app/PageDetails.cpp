#include "app/PageDetails.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QListView>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string_view>
#include <utility>
#include <vector>

#include "app/QtText.h"
#include "app/AppMessages.h"
#include "app/EditorTabs.h"
#include "app/Fonts.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/StructureModel.h"
#include "app/TFormTarvMain.h"
#include "files/HHtmlFile.h"
#include "parse/HElement.h"

namespace tarvel {
namespace {

// The view lays out its expanded rows one nesting level per call: "*",
// which would expand a whole subtree at once, is refused so that a deep page
// cannot exhaust the stack.
class TStructureView final : public QTreeView {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Asterisk) return;
    QTreeView::keyPressEvent(event);
  }
};

QTreeView* NewStructureView(TStructureModel* model) {
  auto* view = new TStructureView;
  view->setModel(model);
  view->setHeaderHidden(true);
  view->setIndentation(19);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setUniformRowHeights(true);  // rows are never measured one by one
  return view;
}

QListView* NewNameList(TNodeListModel* model) {
  auto* list = new QListView;
  list->setModel(model);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformItemSizes(true);
  return list;
}

// A label over the view it names.
QWidget* Labelled(std::string_view label, QWidget* view) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(QtText(label)));
  layout->addWidget(view);
  return box;
}

}  // namespace

TFormHProp::TFormHProp(const THElement& root, TSourceEditor* editor, QWidget* parent)
    : QDialog(parent),
      editor_(editor),
      structure_(new TStructureModel(this)),
      descendants_(new TStructureModel(this)),
      ancestors_(new TNodeListModel(this)),
      siblings_(new TNodeListModel(this)) {
  setWindowTitle(QtText(AppText::PageDetailsCaption));
  setFont(ProgramFont());
  setMinimumSize(400, 300);
  resize(592, 423);
  BuildLayout();
  structure_->SetTop(&root);
  TreeView1->setCurrentIndex({});
  connect(TreeView1, &QTreeView::clicked, this, [this] { TreeView1Click(); });
}

void TFormHProp::BuildLayout() {
  PageControl1 = new QTabWidget(this);
  TabSheetStructure = new QWidget;
  PageControl1->addTab(TabSheetStructure, QtText(AppText::StructureTab));
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(PageControl1);

  TreeView1 = NewStructureView(structure_);
  TreeView1->setMinimumWidth(100);
  auto* sheet = new QHBoxLayout(TabSheetStructure);
  sheet->addWidget(TreeView1, 1);
  sheet->addWidget(BuildPanel());
}

QWidget* TFormHProp::BuildPanel() {
  Panel1 = new QWidget;
  Panel1->setFixedWidth(264);
  ListView1 = new QTreeWidget;
  ListView1->setHeaderLabels({QtText(AppText::AttributeNameColumn), QtText(AppText::ValueColumn)});
  ListView1->setColumnWidth(1, 200);
  ListView1->setRootIsDecorated(false);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewAncestor = NewNameList(ancestors_);
  ListViewBrother = NewNameList(siblings_);
  TreeView2 = NewStructureView(descendants_);

  auto* lists = new QVBoxLayout;
  lists->addWidget(Labelled(AppText::AncestorsLabel, ListViewAncestor));
  lists->addWidget(Labelled(AppText::SiblingsLabel, ListViewBrother));
  auto* lower = new QHBoxLayout;
  lower->addLayout(lists);
  lower->addWidget(Labelled(AppText::DescendantsLabel, TreeView2));
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView1);
  layout->addLayout(lower);
  return Panel1;
}

void TFormHProp::TreeView1Click() {
  const THElement* node = TStructureModel::Node(TreeView1->currentIndex());
  if (node != nullptr) ShowNode(*node);
}

void TFormHProp::ShowNode(const THElement& node) {
  ClearViews();
  if (node.Kind == nkElement) {
    if (editor_ != nullptr) editor_->SelectSpan(node.StartTagPos, node.StartTagLen);
    ShowElement(node);
  } else if (editor_ != nullptr) {
    editor_->SelectSpan(node.TextPos, node.TextLen);
  }
  ShowAncestors(node);
  KeepSelectionInSight();
}

// The dialog stands over the editor, whose selection must stay in sight:
// the dialog moves above or below the caret row; where the screen has no
// room for that, the row goes to the editor's top or bottom row first.
void TFormHProp::KeepSelectionInSight() {
  if (editor_ == nullptr || !isVisible() || !editor_->isVisible()) return;
  if (MoveOffCaretRow()) return;
  editor_->ScrollCaretRowTo(0);
  if (MoveOffCaretRow()) return;
  editor_->ScrollCaretRowTo(editor_->RowsShown() - 1);
  MoveOffCaretRow();
}

// False when the dialog covers the row and fits neither above nor below it.
bool TFormHProp::MoveOffCaretRow() {
  constexpr int kGap = 4;
  const QRect row = editor_->CaretRowRect();
  const QRect shown(editor_->mapToGlobal(row.topLeft()), row.size());
  const QRect frame = frameGeometry();
  if (!frame.intersects(shown)) return true;
  const QRect room = screen()->availableGeometry();
  const int below = shown.bottom() + 1 + kGap;
  const int above = shown.top() - kGap - frame.height();
  if (below + frame.height() <= room.bottom() + 1)
    move(frame.left(), below);
  else if (above >= room.top())
    move(frame.left(), above);
  else
    return false;
  return true;
}

void TFormHProp::ClearViews() {
  ListView1->clear();
  ancestors_->SetNodes({});
  siblings_->SetNodes({});
  descendants_->SetTop(nullptr);
}

void TFormHProp::ShowElement(const THElement& element) {
  for (const THAttribute* attribute : element.Attributes)
    new QTreeWidgetItem(ListView1, {QtText(attribute->Name), QtText(attribute->Value)});
  std::vector<const THElement*> siblings;
  if (element.Parent != nullptr)
    for (const THElement* sibling : element.Parent->Children)
      if (sibling->Kind == nkElement && sibling != &element) siblings.push_back(sibling);
  siblings_->SetNodes(std::move(siblings));
  descendants_->SetTop(&element);
}

void TFormHProp::ShowAncestors(const THElement& node) {
  std::vector<const THElement*> ancestors;
  for (const THElement* up = node.Parent; up != nullptr && up->Kind != nkRoot; up = up->Parent)
    ancestors.push_back(up);
  ancestors_->SetNodes(std::move(ancestors));
}

TPageDetails::TPageDetails(TFormTarvMain& window)
    : ShowDialog([](TFormHProp& dialog) { dialog.exec(); }), window_(window) {
  QObject::connect(window_.Actions().Get(TActionId::Prop), &QAction::triggered, &window_,
                   [this] { Execute(); });
}

void TPageDetails::Execute() {
  window_.RunAction(TActionId::CheckExecute);
  const TSourcePage* page = window_.Editors().ActivePage();
  const THTMLFile* html = page != nullptr ? page->Html() : nullptr;
  if (html == nullptr || html->Root() == nullptr) return;
  TFormHProp dialog(*html->Root(), page->Editor(), &window_);
  ShowDialog(dialog);
}

}  // namespace tarvel
