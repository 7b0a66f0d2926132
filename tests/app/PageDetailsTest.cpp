// The page details dialog: the structure tree of the active page, what a
// click shows and selects, pages with nothing to show, and a page nested
// deeper than any recursion would survive.
#include <QListView>
#include <QTreeView>
#include <QTreeWidget>
#include <string>

#include "EditorTestSupport.h"
#include "app/PageDetails.h"
#include "app/StructureModel.h"

namespace tarvel {
namespace {

class PageDetailsTest : public EditorTest {
 protected:
  // Opens `text` as the active page and runs ActionProp; `look` sees the
  // dialog while it would be shown.
  void ShowDetails(const std::string& text, const std::function<void(TFormHProp&)>& look) {
    Open({Add("page.html", text)});
    bool shown = false;
    window_->PageDetails().ShowDialog = [&](TFormHProp& dialog) {
      shown = true;
      look(dialog);
    };
    ASSERT_TRUE(window_->RunAction(TActionId::Prop));
    EXPECT_TRUE(shown);
  }

  // The captions under `parent`, nested in brackets.
  static std::string Outline(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    std::string out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      if (row > 0) out += " ";
      out += "[" + index.data().toString().toStdString();
      if (model.hasChildren(index)) out += " " + Outline(model, index);
      out += "]";
    }
    return out;
  }

  static QStringList Names(const QListView& list) {
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(); ++row)
      names << list.model()->index(row, 0).data().toString();
    return names;
  }
  static int Count(const QListView& list) { return list.model()->rowCount(); }

  static void Click(TFormHProp& dialog, const QModelIndex& index) {
    dialog.TreeView1->setCurrentIndex(index);
    emit dialog.TreeView1->clicked(index);
  }
};

TEST_F(PageDetailsTest, TheTreeShowsElementsAndTextRunsOnly) {
  // The 64th byte splits "あ"; a run of blanks is no text run at all.
  const std::string longRun = std::string(63, 'a') + "あいう";
  const std::string text = kStrictDocTypeLine +
                           "<html><head><title>t</title>"
                           "<script type=\"text/javascript\">var x;</script></head>\n"
                           "<body><!-- note --><p>  one \n\t two  </p><p>" +
                           longRun + "</p><p>   </p></body></html>\n";
  ShowDetails(text, [&](TFormHProp& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "ページの詳細情報");
    EXPECT_FALSE(dialog.TreeView1->currentIndex().isValid());
    EXPECT_FALSE(dialog.TreeView1->isExpanded(dialog.TreeView1->model()->index(0, 0)));
    EXPECT_EQ(Outline(*dialog.TreeView1->model()),
              "[html [head [title [t]] [script]] [body [p [one two]] [p [" + std::string(63, 'a') +
                  "...]] [p]]]");
  });
}

TEST_F(PageDetailsTest, AClickFillsTheViewsAndSelectsInTheEditor) {
  const std::string text = kStrictDocTypeLine +
                           "<html><head><title>t</title></head>\n"
                           "<body><div><h1>h</h1><p id=' x  y ' title=a>some <em>text</em></p>"
                           "<hr noshade></div></body></html>\n";
  ShowDetails(text, [&](TFormHProp& dialog) {
    const QAbstractItemModel& model = *dialog.TreeView1->model();
    const QModelIndex body = model.index(1, 0, model.index(0, 0));
    const QModelIndex div = model.index(0, 0, body);
    const QModelIndex p = model.index(1, 0, div);
    ASSERT_EQ(p.data().toString(), "p");

    // Keyboard movement alone shows nothing.
    dialog.TreeView1->setCurrentIndex(p);
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);

    Click(dialog, p);
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(0), "id");
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(1), "x y");
    EXPECT_EQ(dialog.ListView1->topLevelItem(1)->text(1), "a");
    EXPECT_EQ(Names(*dialog.ListViewAncestor), QStringList({"div", "body", "html"}));
    EXPECT_EQ(Names(*dialog.ListViewBrother), QStringList({"h1", "hr"}));
    EXPECT_EQ(Outline(*dialog.TreeView2->model()), "[some] [em [text]]");
    EXPECT_EQ(Editor()->selectedText().toStdString(), "<p id=' x  y ' title=a>");

    // A text run: only its ancestors; exactly the run is selected.
    Click(dialog, model.index(0, 0, p));
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(Count(*dialog.ListViewBrother), 0);
    EXPECT_EQ(dialog.TreeView2->model()->rowCount(), 0);
    EXPECT_EQ(Names(*dialog.ListViewAncestor), QStringList({"p", "div", "body", "html"}));
    EXPECT_EQ(Editor()->selectedText().toStdString(), "some ");

    // A minimized attribute shows its name as its value.
    Click(dialog, model.index(2, 0, div));
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(0), "noshade");
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(1), "noshade");
    EXPECT_EQ(Editor()->selectedText().toStdString(), "<hr noshade>");

    // The top element has no ancestors listed: the root is not one.
    Click(dialog, model.index(0, 0));
    EXPECT_EQ(Count(*dialog.ListViewAncestor), 0);
    EXPECT_EQ(Editor()->selectedText().toStdString(), "<html>");
  });
}

// Shown over the main window, where the editor's middle rows are, the
// dialog gets out of the way of each node's row.
TEST_F(PageDetailsTest, TheDialogNeverHidesTheSelectionItMakes) {
  std::string text = kStrictDocTypeLine + "<html><head><title>t</title></head>\n<body>\n";
  for (int line = 0; line < 300; ++line) text += "<p>段落</p>\n";
  text += "</body></html>\n";
  window_->resize(600, 493);
  window_->show();
  ShowDetails(text, [&](TFormHProp& dialog) {
    dialog.show();
    dialog.move(window_->frameGeometry().topLeft());  // right over the editor
    const QAbstractItemModel& model = *dialog.TreeView1->model();
    const QModelIndex body = model.index(1, 0, model.index(0, 0));
    for (const int row : {0, 150, 299}) {
      SCOPED_TRACE(row);
      Click(dialog, model.index(row, 0, body));
      ASSERT_EQ(Editor()->selectedText().toStdString(), "<p>");
      const QRect caretRow = Editor()->CaretRowRect();
      const QRect shown(Editor()->mapToGlobal(caretRow.topLeft()), caretRow.size());
      EXPECT_TRUE(Editor()->rect().contains(caretRow));
      EXPECT_FALSE(dialog.frameGeometry().intersects(shown));
    }
  });
}

TEST_F(PageDetailsTest, PagesWithoutElementsShowAnEmptyTree) {
  // Text before any markup is the parser's invalid string, not a text run.
  for (const char* text : {"", "<!-- only a comment -->\n", "plain   words\n"}) {
    SCOPED_TRACE(text);
    SetUp();  // a window of its own for each page
    ShowDetails(text, [&](TFormHProp& dialog) {
      EXPECT_EQ(dialog.TreeView1->model()->rowCount(), 0);
      dialog.TreeView1Click();  // nothing selected: nothing happens
      EXPECT_EQ(Count(*dialog.ListViewAncestor), 0);
    });
  }
}

TEST_F(PageDetailsTest, AHundredThousandNestedLevelsOpen) {
  constexpr int kLevels = 100000;
  std::string text;
  for (int i = 0; i < kLevels; ++i) text += "<div>";
  text += "x";
  ShowDetails(text, [&](TFormHProp& dialog) {
    const QAbstractItemModel& model = *dialog.TreeView1->model();
    QModelIndex deepest;
    int levels = 0;
    for (QModelIndex at = model.index(0, 0); at.isValid(); at = model.index(0, 0, at)) {
      deepest = at;
      ++levels;
    }
    EXPECT_GE(levels, kLevels);
    EXPECT_EQ(deepest.data().toString(), "x");
    EXPECT_TRUE(model.parent(deepest).isValid());
    // Shown without making it current, which would expand its 100,000
    // parents: no user can reach it by hand.
    dialog.ShowNode(*TStructureModel::Node(deepest));
    EXPECT_GE(Count(*dialog.ListViewAncestor), kLevels - 2);
    EXPECT_EQ(Editor()->selectedText().toStdString(), "x");
  });
}

}  // namespace
}  // namespace tarvel
