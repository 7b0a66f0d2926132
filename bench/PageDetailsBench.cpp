// How long the page details dialog takes on a page of 100,000 elements
// (aim: open in 1 s at most), in two shapes: 1,000 sections of 100
// paragraphs with a text run each, and 100,000 elements nested in one
// another. Prints, for each, the least and the median time over the runs of
// opening the dialog until it is drawn, and of what a click on the last
// node shows (its ancestors and siblings listed).
//
//   tarvel_bench_page_details [--runs R]
//
// The dialog is drawn off screen unless QT_QPA_PLATFORM says otherwise.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/PageDetails.h"
#include "app/StructureModel.h"
#include "parse/HElement.h"

namespace tarvel::bench {
namespace {

constexpr int kElements = 100000;
constexpr int kSections = 1000;

THElement* AddNode(THElement& under, THNodeKind kind, const char* name) {
  std::unique_ptr<THElement> node = under.NewNode(kind);
  node->Name = name;
  node->TextPos = 0;
  node->TextLen = 4;
  return THElement::SetParent(std::move(node), &under);
}

std::unique_ptr<THElement> NewRoot() {
  return std::make_unique<THElement>(std::make_shared<const std::string>("text"), nkRoot);
}

std::unique_ptr<THElement> Sections() {
  std::unique_ptr<THElement> root = NewRoot();
  THElement* body = AddNode(*root, nkElement, "body");
  for (int s = 0; s < kSections; ++s) {
    THElement* section = AddNode(*body, nkElement, "div");
    for (int p = 0; p < kElements / kSections - 1; ++p)
      AddNode(*AddNode(*section, nkElement, "p"), nkText, "");
  }
  return root;
}

std::unique_ptr<THElement> Nested() {
  std::unique_ptr<THElement> root = NewRoot();
  THElement* at = root.get();
  for (int level = 0; level < kElements; ++level) at = AddNode(*at, nkElement, "div");
  return root;
}

// The last node shown, found one level at a time.
QModelIndex LastNode(const QAbstractItemModel& model) {
  QModelIndex last;
  for (QModelIndex at = model.index(model.rowCount() - 1, 0); at.isValid();
       at = model.index(model.rowCount(at) - 1, 0, at))
    last = at;
  return last;
}

void Measure(const char* shape, const THElement& root, int runs) {
  std::vector<double> opened, clicked;
  for (int run = 0; run < runs; ++run) {
    std::unique_ptr<TFormHProp> dialog;
    opened.push_back(Milliseconds([&] {
      dialog = std::make_unique<TFormHProp>(root, nullptr, nullptr);
      dialog->show();
      QApplication::processEvents();  // the tree's delayed layout
      dialog->repaint();
    }));
    const QModelIndex last = LastNode(*dialog->TreeView1->model());
    clicked.push_back(Milliseconds([&] {
      // not made current, which would expand all its parents
      dialog->ShowNode(*TStructureModel::Node(last));
      QApplication::processEvents();
      dialog->repaint();
    }));
  }
  ReportTimes((std::string(shape) + ": opened and drawn").c_str(), opened);
  ReportTimes((std::string(shape) + ": last node clicked").c_str(), clicked);
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  using namespace tarvel::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int runs = 10;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  QApplication app(argc, argv);
  std::printf("%d elements, %d runs\n", kElements, runs);
  Measure("1,000 sections", *Sections(), runs);
  Measure("100,000 levels", *Nested(), runs);
  return 0;
}
