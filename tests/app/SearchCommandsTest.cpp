// The 検索 menu on the source tab: the find bar (find, next, previous,
// replace one, all, in the selection, history), going to a typed line and
// stepping through the page's messages, each on the editor on screen only.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <optional>
#include <string>

#include "EditorTestSupport.h"
#include "app/ErrorView.h"
#include "app/FindBar.h"
#include "app/SearchCommands.h"

namespace tarvel {
namespace {

class SearchCommandsTest : public EditorTest {
 protected:
  void OpenText(const std::string& bytes) {
    Open({Add("page.txt", bytes)});
    bar_ = &window_->Search().FindBar();
  }
  void Look(const char* pattern) { bar_->FindBox()->setEditText(QString::fromUtf8(pattern)); }
  TTextRange Selection() const { return Editor()->Selection(); }
  std::string Text() const { return Editor()->Bytes(); }

  TFindBar* bar_ = nullptr;
};

// The file's LF breaks are CR LF in the editor: positions are bytes of that.
TEST_F(SearchCommandsTest, FindsForwardAndBackAroundTheEndAtExactBytePositions) {
  OpenText("あいう\nDiv div\n€div\n");
  ASSERT_TRUE(window_->RunAction(TActionId::Find));
  EXPECT_TRUE(bar_->isVisibleTo(window_.get()));
  Look("div");
  ASSERT_TRUE(window_->RunAction(TActionId::FindNext));  // F3
  EXPECT_EQ(Selection(), (TTextRange{11, 3}));
  window_->RunAction(TActionId::FindNext);
  EXPECT_EQ(Selection(), (TTextRange{15, 3}));
  window_->RunAction(TActionId::FindNext);
  EXPECT_EQ(Selection(), (TTextRange{23, 3}));
  window_->RunAction(TActionId::FindNext);  // round the end
  EXPECT_EQ(Selection(), (TTextRange{11, 3}));
  EXPECT_EQ(bar_->Result(), "先頭から検索しました");
  window_->RunAction(TActionId::FindPrevious);  // Shift+F3, round the start
  EXPECT_EQ(Selection(), (TTextRange{23, 3}));

  bar_->MatchCase()->setChecked(true);
  Look("Div");
  EXPECT_TRUE(bar_->FindNext());
  EXPECT_EQ(Selection(), (TTextRange{11, 3}));
  bar_->WholeWord()->setChecked(true);
  Look("div");
  EXPECT_TRUE(bar_->FindNext());
  EXPECT_EQ(Selection(), (TTextRange{15, 3}));
  EXPECT_TRUE(bar_->FindNext());  // €div: € is a word character, so no word
  EXPECT_EQ(Selection(), (TTextRange{15, 3}));
  bar_->WholeWord()->setChecked(false);
  Look("\xE3\x81\x84");  // い
  EXPECT_TRUE(bar_->FindNext());
  EXPECT_EQ(Selection(), (TTextRange{3, 3}));
  Look("span");
  EXPECT_FALSE(bar_->FindNext());
  EXPECT_EQ(bar_->Result(), "見つかりません");
  EXPECT_EQ(Selection(), (TTextRange{3, 3}));
  // The history, most recent first, each text once.
  ASSERT_GE(bar_->FindBox()->count(), 4);
  EXPECT_EQ(bar_->FindBox()->itemText(0), "span");
  EXPECT_EQ(bar_->FindBox()->itemText(1), "い");
  EXPECT_EQ(bar_->FindBox()->findText("div"), 2);
  // Esc in the text to find closes the bar.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(bar_->FindBox()->lineEdit(), &escape);
  EXPECT_FALSE(bar_->isVisibleTo(window_.get()));
}

TEST_F(SearchCommandsTest, ReplacesOneAllAndInTheSelectionAsOneUndoStep) {
  OpenText("<B>x</B>\r\n<B>あ</B>\r\n<B>z</B>\r\n");
  ASSERT_TRUE(window_->RunAction(TActionId::Replace));
  Look("b>");
  bar_->ReplaceBox()->setEditText(QStringLiteral("strong>"));
  // The first replace only finds; the second replaces what it found.
  EXPECT_TRUE(bar_->ReplaceOne());
  EXPECT_EQ(Selection(), (TTextRange{1, 2}));
  EXPECT_TRUE(bar_->ReplaceOne());
  EXPECT_EQ(Text().substr(0, 13), "<strong>x</B>");
  EXPECT_EQ(Selection(), (TTextRange{11, 2}));

  // The second line, selected, with its multi-byte text.
  Editor()->SelectRange({15, 10});
  bar_->InSelection()->setChecked(true);
  EXPECT_EQ(bar_->ReplaceAll(), 2u);
  EXPECT_EQ(Text(), "<strong>x</B>\r\n<strong>あ</strong>\r\n<B>z</B>\r\n");
  EXPECT_EQ(Selection(), (TTextRange{15, 20}));
  bar_->InSelection()->setChecked(false);
  EXPECT_EQ(bar_->ReplaceAll(), 3u);
  EXPECT_EQ(bar_->Result(), "3 箇所を置換しました");
  EXPECT_EQ(Text(), "<strong>x</strong>\r\n<strong>あ</strong>\r\n<strong>z</strong>\r\n");
  Editor()->undo();
  EXPECT_EQ(Text(), "<strong>x</B>\r\n<strong>あ</strong>\r\n<B>z</B>\r\n");
  EXPECT_TRUE(Record(site_.Path() + "/page.txt").IsModified());
}

// The bar belongs to the source tab: behind the file-list tab its commands
// reach no editor.
TEST_F(SearchCommandsTest, NothingReachesAnEditorBehindTheListTab) {
  OpenText("aaa\n");
  window_->RunAction(TActionId::Find);
  Look("a");
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
  EXPECT_FALSE(window_->RunAction(TActionId::FindNext));
  EXPECT_FALSE(bar_->FindNext());
  EXPECT_EQ(bar_->ReplaceAll(), 0u);
  EXPECT_EQ(Text(), "aaa\r\n");
  EXPECT_FALSE(bar_->isVisible());
}

TEST_F(SearchCommandsTest, GoesToATypedLineAndColumn) {
  OpenText("one\n二行目です\nthree");
  std::string offered;
  std::optional<std::string> typed = "2 行 3 桁";
  window_->Search().AskPlace = [&](const std::string& now) {
    offered = now;
    return typed;
  };
  ASSERT_TRUE(window_->RunAction(TActionId::GoToLine));
  EXPECT_EQ(offered, "1 行 1 桁");
  EXPECT_EQ(Editor()->CaretPlace(), (TTextPlace{2, 3}));
  EXPECT_EQ(Selection(), (TTextRange{11, 0}));  // two characters of 3 bytes in
  const std::pair<std::optional<std::string>, TTextPlace> cases[] = {
      {"2 99", {2, 6}},        // past the line's end: at its end
      {"99", {3, 1}},          // past the last line: the last line
      {"x", {3, 1}},           // no number: the caret stays
      {std::nullopt, {3, 1}},  // cancelled
      {"3:6", {3, 6}},
  };
  for (const auto& [answer, place] : cases) {
    typed = answer;
    window_->RunAction(TActionId::GoToLine);
    EXPECT_EQ(Editor()->CaretPlace(), place) << answer.value_or("(cancel)");
  }
}

TEST_F(SearchCommandsTest, F8StepsThroughTheMessagesAndSelectsTheirText) {
  std::string page = kStrictDocTypeLine + "<title>t</title>\n";
  page += "<p><blink>x</blink></p>\n<p>ok</p>\n<p><marquee>y</marquee></p>\n";
  Open({Add("index.html", page)});
  TErrorView* list = Page()->ErrorView();
  ASSERT_NE(list, nullptr);
  const int count = list->topLevelItemCount();
  ASSERT_GE(count, 2);
  const THErrors& errors = *Page()->Html()->Errors();
  std::vector<std::string> statuses;
  window_->Search().ShowStatus = [&](const std::string& text) { statuses.push_back(text); };

  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(window_->RunAction(TActionId::NextMessage));
    EXPECT_EQ(list->ChosenMessage(), i);
    EXPECT_EQ(Selection(), (TTextRange{static_cast<size_t>(errors.Positions(i)),
                                       static_cast<size_t>(errors.Lengths(i))}));
  }
  window_->RunAction(TActionId::NextMessage);  // the last stays chosen
  EXPECT_EQ(list->ChosenMessage(), count - 1);
  EXPECT_EQ(statuses, std::vector<std::string>{"これ以上メッセージはありません"});
  window_->RunAction(TActionId::PreviousMessage);
  EXPECT_EQ(list->ChosenMessage(), count - 2);
  // A message the list hides is stepped over.
  list->topLevelItem(count - 1)->setHidden(true);
  list->setCurrentItem(nullptr);
  window_->RunAction(TActionId::PreviousMessage);
  EXPECT_EQ(list->ChosenMessage(), count - 2);
  // After an edit the positions no longer fit: nothing is chosen.
  Editor()->insert(QStringLiteral(" "));
  EXPECT_FALSE(window_->Search().ChooseMessage(true));
}

}  // namespace
}  // namespace tarvel
