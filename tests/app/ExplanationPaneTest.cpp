// The explanation of the chosen message under a source's message list, its
// link to the start tag an end tag did not find, F1 on a message and the
// list of every message with its search.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "EditorTestSupport.h"
#include "app/ErrorView.h"
#include "app/ExplanationPane.h"
#include "app/MessageListDialog.h"
#include "files/MessageCatalogue.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

class ExplanationPaneTest : public EditorTest {
 protected:
  // Chooses the first message of `code` in the list under the page.
  int Choose(int32_t code) {
    const THErrors& errors = *Page()->Html()->Errors();
    for (int i = 0; i < errors.Count(); ++i) {
      if (errors.Codes(i) != code) continue;
      Page()->ErrorView()->setCurrentItem(Page()->ErrorView()->topLevelItem(i));
      return i;
    }
    return -1;
  }
  int SelectionStart() const {
    return static_cast<int>(Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
  }
};

// "<p>" on line 3 is closed by the table, so the "</p>" on line 5 finds no
// open paragraph.
const std::string kParagraphAroundTable = kStrictDocTypeLine +
                                          "<title>t</title>\n"
                                          "<p>段落\n"
                                          "<table><tr><td>x</td></tr></table>\n"
                                          "</p>\n";

TEST_F(ExplanationPaneTest, ShowsTheChosenMessageAndLinksToTheStartTagOpenedEarlier) {
  Open({Add("index.html", kParagraphAroundTable)});
  TExplanationPane* pane = Page()->Explanation();
  ASSERT_NE(pane, nullptr);
  ASSERT_GE(Choose(1302), 0);
  const QString text = pane->toPlainText();
  EXPECT_TRUE(text.contains("コード 1302 ・ キー start-tag-missing ・ レベル1 (構文の誤り)")) << text.toStdString();
  EXPECT_TRUE(text.contains("開始タグ: 3 行"));
  EXPECT_TRUE(text.contains("対応する開始タグを正しい位置に確認できません : </p>"));  // as reported
  EXPECT_TRUE(text.contains("修正前"));
  EXPECT_TRUE(text.contains("<p>説明<table>"));  // the example as written, not as markup

  emit pane->StartTagRequest();
  const auto startTag = static_cast<int>(Editor()->Bytes().find("<p>段落"));
  EXPECT_EQ(SelectionStart(), startTag);
  EXPECT_EQ(Editor()->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND), startTag + 3);

  // A message at its own element's start tag has no such link.
  Open({Add("other.html", PageWithFault(4, 6))});
  ASSERT_GE(Choose(2601), 0);
  EXPECT_TRUE(Page()->Explanation()->toPlainText().contains("undefined-element"));
  EXPECT_FALSE(Page()->Explanation()->toPlainText().contains("開始タグ:"));
}

TEST_F(ExplanationPaneTest, F1OnAMessageOpensItInTheListOfEveryMessage) {
  window_->show();
  Open({Add("index.html", kParagraphAroundTable)});
  ASSERT_GE(Choose(1302), 0);
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Page()->ErrorView()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  auto* dialog = window_->findChild<TMessageListDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->List()->currentItem()->text(1), "start-tag-missing");
  EXPECT_TRUE(dialog->Pane()->toPlainText().contains("start-tag-missing"));
  // The help menu's entry shows the same dialog.
  EXPECT_TRUE(window_->RunAction(TActionId::MessageList));
  EXPECT_EQ(window_->findChildren<TMessageListDialog*>().size(), 1);
}

TEST(MessageListDialogTest, SearchesCodesKeysTextsAndExplanations) {
  TMessageListDialog dialog(nullptr);
  const auto shown = [&] {
    std::vector<std::string> keys;
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
      if (!dialog.List()->topLevelItem(i)->isHidden())
        keys.push_back(dialog.List()->topLevelItem(i)->text(1).toStdString());
    return keys;
  };
  EXPECT_EQ(shown().size(), MessageCatalogue().size());
  const struct {
    const char* words;
    std::vector<std::string> keys;
  } cases[] = {
      {"1302", {"start-tag-missing"}},
      {"ANCHOR-missing", {"anchor-missing-in-target", "anchor-missing-in-page"}},
      {"2711 page", {"anchor-missing-in-page"}},
      {"&lt;", {"lt-in-text"}},      // in the fix of one explanation only
      {"no-such-words", {}},
  };
  for (const auto& c : cases) {
    dialog.SearchField()->setText(QString::fromUtf8(c.words));
    EXPECT_EQ(shown(), c.keys) << c.words;
    if (c.keys.empty()) {
      EXPECT_EQ(dialog.List()->currentItem(), nullptr);
      EXPECT_TRUE(dialog.Pane()->toPlainText().isEmpty());
    } else {
      EXPECT_EQ(dialog.List()->currentItem()->text(1).toStdString(), c.keys.front()) << c.words;
    }
  }
  dialog.SearchField()->clear();
  EXPECT_EQ(shown().size(), MessageCatalogue().size());
}

}  // namespace
}  // namespace tarvel
