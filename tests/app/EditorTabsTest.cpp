// The source tabs: opening from the list, the page limit, the message list
// under an HTML source, editing, the check of the open page, saving in the
// file's own code, closing with kept changes, discarding them, and the
// closing question.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "app/EditorTabs.h"
#include "app/ErrorView.h"
#include "app/MainSettings.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "defs/RegMng.h"
#include "files/HHtmlFile.h"

namespace tarvel {
namespace {

class EditorTabsTest : public EditorTest {};

TEST_F(EditorTabsTest, OpensFromTheListAndChecksAnHtmlSource) {
  const std::string page = Add("index.html", PageWithFault(5, 8));
  const std::string text = Add("notes.txt", "メモ\n");
  window_->ListView1->selectionModel()->select(
      window_->ListView1->model()->index(RowOf(page), 0),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  emit window_->ListView1->doubleClicked(window_->ListView1->model()->index(RowOf(page), 0));

  ASSERT_EQ(Pages(), 1);
  EXPECT_TRUE(SourceTabActive());
  EXPECT_EQ(window_->PageControlEditor->tabText(0), "index.html");
  EXPECT_EQ(Row(page).StateIcon, siEditing);
  EXPECT_EQ(Record(page).State(), THTextFileState::Editing);
  // AutoChkOpen is on when the INI file does not say: the messages are shown.
  ASSERT_NE(Page()->ErrorView(), nullptr);
  EXPECT_GT(Page()->ErrorView()->topLevelItemCount(), 0);
  EXPECT_TRUE(Page()->ErrorView()->isEnabled());
  EXPECT_EQ(Row(page).Icon, riLevel1);
  EXPECT_EQ(Row(page).Title, "t");
  EXPECT_TRUE(window_->Actions().Get(TActionId::Prop)->isEnabled());

  // An open source is only activated, in list order; a text source has no
  // message panel.
  Open({text, page});
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(&Page()->Record(), &Record(text));
  EXPECT_EQ(Page()->ErrorView(), nullptr);
  EXPECT_EQ(Page()->MessagePanel(), nullptr);
  EXPECT_FALSE(window_->Actions().Get(TActionId::Prop)->isEnabled());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditorTabsTest, TabsNameTheirFolderMarkChangesAndCloseByTheirButton) {
  SetAutoCheck(false);
  const std::string top = Add("index.html", "<p>top</p>\n");
  const std::string sub = Add("sub/index.html", "<p>sub</p>\n");
  const std::string notes = Add("notes.txt", "x\n");
  Open({top, notes});
  QTabWidget* tabs = window_->PageControlEditor;
  EXPECT_EQ(tabs->tabText(0), "index.html");
  EXPECT_EQ(tabs->tabToolTip(0).toStdString(), site_.Path() + "/");
  Open({sub});
  const std::string folder = std::filesystem::path(site_.Path()).filename().string();
  EXPECT_EQ(tabs->tabText(0).toStdString(), folder + "/index.html");
  EXPECT_EQ(tabs->tabText(2), "sub/index.html");
  EXPECT_EQ(tabs->tabToolTip(2).toStdString(), site_.Path() + "/sub/");

  Editor()->insert(QStringLiteral("a"));
  EXPECT_EQ(tabs->tabText(2), "sub/index.html*");
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  EXPECT_EQ(tabs->tabText(2), "sub/index.html");

  // The button of a tab behind the active one closes that tab's page.
  ASSERT_TRUE(tabs->tabsClosable());
  emit tabs->tabCloseRequested(0);
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(Record(top).Editor(), nullptr);
  EXPECT_EQ(Row(top).StateIcon, siNone);
  EXPECT_EQ(tabs->tabText(1), "index.html");  // no longer shared
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditorTabsTest, SixtyFourPagesAtMost) {
  std::vector<std::string> paths;
  for (int i = 0; i < 66; ++i) paths.push_back(Add("f" + std::to_string(100 + i) + ".txt", "x"));
  Open(paths);
  EXPECT_EQ(Pages(), TEditorTabs::kMaxPages);
  EXPECT_EQ(errors_, std::vector<std::string>{"一度に編集できるファイル数は64です"});
  EXPECT_EQ(Row(paths[64]).StateIcon, siNone);
  EXPECT_EQ(Record(paths[64]).Editor(), nullptr);

  // The limit comes before the test for an open source: nothing is activated.
  window_->PageControlEditor->setCurrentIndex(10);
  Open({paths[0]});
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_EQ(window_->PageControlEditor->currentIndex(), 10);
  EXPECT_FALSE(SourceTabActive());
}

TEST_F(EditorTabsTest, AFileThatCannotBeOpenedIsNamedAndTheNextOpens) {
  SetAutoCheck(false);
  const std::string gone = Add("a-gone.txt", "x");
  const std::string fifo = Add("a-pipe.txt", "x");
  const std::string kept = Add("b-kept.txt", "y");
  std::filesystem::remove(gone);
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Open({gone, fifo, kept});
  // Each names its reason in Japanese.
  EXPECT_EQ(errors_, (std::vector<std::string>{
                         "ファイルを開くことができません :\r\n" + gone + "\r\nファイルが存在しません",
                         "ファイルを開くことができません :\r\n" + fifo +
                             "\r\nファイルのオープンに失敗 (通常のファイルではありません: "
                             "名前付きパイプ (FIFO))"}));
  EXPECT_EQ(Row(gone).Icon, riLevel0);
  EXPECT_EQ(Row(gone).StateIcon, siNone);
  EXPECT_EQ(Pages(), 1);
  EXPECT_EQ(&Page()->Record(), &Record(kept));
  EXPECT_FALSE(SourceTabActive());  // a failure keeps the file list in front
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// One page of the site has its messages suppressed by the project file,
// another by its own comments: the list run and the check of the open page
// give each the same verdict, and the message list shows the keys.
TEST_F(EditorTabsTest, SuppressedMessagesLeaveTheVerdictAndTheListAlike) {
  WriteFileBytes(site_.Path() + "/.tarvel.ini", "[ignore]\nquiet.html=undefined-element\n");
  const std::string shown = Add("shown.html", PageWithFault(5, 8));
  const std::string quiet = Add("quiet.html", PageWithFault(5, 8));
  const std::string silent = Add("silent.html", "<!-- tarvel-disable -->\n" + PageWithFault(5, 8));
  window_->PageControlMain->setCurrentIndex(0);
  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  const int32_t listIcons[] = {Row(shown).Icon, Row(quiet).Icon, Row(silent).Icon};
  EXPECT_EQ(listIcons[0], riLevel1);
  EXPECT_EQ(listIcons[1], riLevel1);  // start-tag-missing is left
  EXPECT_EQ(listIcons[2], riNoMessage);

  Open({shown});
  TErrorView* view = Page()->ErrorView();
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_TRUE(view->topLevelItem(0)->text(0).endsWith(" [undefined-element]"))
      << view->topLevelItem(0)->text(0).toStdString();
  EXPECT_TRUE(view->topLevelItem(1)->text(0).endsWith(" [start-tag-missing]"));
  Open({quiet});
  ASSERT_EQ(Page()->ErrorView()->topLevelItemCount(), 1);
  EXPECT_TRUE(Page()->ErrorView()->topLevelItem(0)->text(0).endsWith(" [start-tag-missing]"));
  Open({silent});
  EXPECT_EQ(Page()->ErrorView()->topLevelItemCount(), 0);
  EXPECT_EQ(Row(shown).Icon, listIcons[0]);
  EXPECT_EQ(Row(quiet).Icon, listIcons[1]);
  EXPECT_EQ(Row(silent).Icon, listIcons[2]);
}

TEST_F(EditorTabsTest, ChoosingAMessageSelectsItsSpanWithTheCaretRowCentred) {
  const std::string page = Add("index.html", PageWithFault(150, 300));
  window_->show();
  Open({page});
  TErrorView* view = Page()->ErrorView();
  const THErrors& errors = *Page()->Html()->Errors();
  ASSERT_GT(errors.Count(), 0);
  int chosen = 0;
  while (errors.Positions(chosen) == 0) ++chosen;  // past the page-wide notes
  EXPECT_EQ(view->topLevelItem(chosen)->text(1), "150 行 5 桁");

  view->setCurrentItem(view->topLevelItem(chosen));
  TSourceEditor* editor = Editor();
  const int start = errors.Positions(chosen);
  EXPECT_EQ(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), start);
  EXPECT_EQ(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
            start + errors.Lengths(chosen));
  EXPECT_EQ(editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), start);
  // Rows as shown: the long DOCTYPE line above takes more than one.
  EXPECT_EQ(editor->CaretRow(), editor->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, 149UL));
  ASSERT_GT(editor->RowsShown(), 2);
  EXPECT_EQ(editor->firstVisibleLine(), editor->CaretRow() - editor->RowsShown() / 2);
}

// Every line wraps into several rows, and the messages stand far down.
TEST_F(EditorTabsTest, ChoosingAMessageOfALongWrappedPageShowsItsRowInTheMiddle) {
  SetAutoCheck(false);
  std::string text = kStrictDocTypeLine + "<title>t</title>\n";
  const std::string longLine = "<p>" + std::string(300, 'a') + "</p>\n";
  for (int line = 3; line <= 3000; ++line)
    text += line == 2000 || line == 2990 ? "<p><blink>x</blink></p>\n" : longLine;
  const std::string page = Add("long.html", text);
  window_->show();
  Open({page});
  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  TSourceEditor* editor = Editor();
  ASSERT_EQ(editor->wrapMode(), QsciScintilla::WrapCharacter);
  TErrorView* view = Page()->ErrorView();
  const THErrors& errors = *Page()->Html()->Errors();
  const auto choose = [&](int line) {
    for (int i = 0; i < errors.Count(); ++i)
      if (view->topLevelItem(i)->text(1).startsWith(QString::number(line) + " 行")) {
        view->setCurrentItem(view->topLevelItem(i));
        return errors.Positions(i);
      }
    ADD_FAILURE() << "no message on line " << line;
    return 0;
  };
  // The caret's row on screen, counted from the first row shown.
  const auto rowOnScreen = [editor](long position) {
    return editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position) /
           editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL);
  };
  const int rows = editor->RowsShown();
  ASSERT_GT(rows, 4);
  EXPECT_EQ(rowOnScreen(choose(2000)), rows / 2);
  EXPECT_GT(editor->SendScintilla(QsciScintilla::SCI_WRAPCOUNT, 1998UL), 1);
  // The last message: the text's end keeps it below the middle, on screen.
  const long last = rowOnScreen(choose(2990));
  EXPECT_GE(last, rows / 2);
  EXPECT_LT(last, rows);
}

TEST_F(EditorTabsTest, AnEditUnchecksThePageUntilF9OnTheSourceTab) {
  const std::string page = Add("index.html", PageWithFault(4, 6));
  Open({page});
  Row(page).Info = "リンク切れあり";
  Editor()->append(QStringLiteral("<p>追加</p>\r\n"));
  EXPECT_FALSE(Page()->ErrorView()->isEnabled());
  EXPECT_FALSE(Page()->Html()->Checked());
  EXPECT_EQ(Row(page).Icon, riHTML);
  EXPECT_EQ(Row(page).Title, "");
  EXPECT_EQ(Row(page).Info, "");
  EXPECT_TRUE(window_->Actions().Get(TActionId::EditUndo)->isEnabled());

  // The check reads the editor's text, not the file's.
  Editor()->append(QStringLiteral("<p><marquee>x</marquee></p>\r\n"));
  const int before = Page()->ErrorView()->topLevelItemCount();
  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  EXPECT_TRUE(Page()->ErrorView()->isEnabled());
  EXPECT_GT(Page()->ErrorView()->topLevelItemCount(), before);
  EXPECT_TRUE(Page()->Html()->Checked());
  EXPECT_EQ(Row(page).Icon, riLevel1);
  EXPECT_EQ(Row(page).Title, "t");
}

// The run over the list reads an open page from its worker threads.
TEST_F(EditorTabsTest, F9OnTheListChecksAnEditedOpenPage) {
  const std::string page = Add("index.html", PageWithFault(4, 6));
  Open({page});
  Editor()->append(QStringLiteral("<p><marquee>x</marquee></p>\r\n"));
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  EXPECT_TRUE(Page()->Html()->Checked());
  EXPECT_EQ(Row(page).Icon, riLevel1);
  EXPECT_EQ(Record(page).State(), THTextFileState::Editing);
  EXPECT_NE(Editor()->Bytes().find("marquee"), std::string::npos);
}

struct CodeCase {
  const char* name;
  std::string japanese;  // "日本語"
  std::string added;     // "追加"
};

TEST_F(EditorTabsTest, SavesInTheFilesOwnCodeAndLineBreaks) {
  const CodeCase cases[] = {
      {"sjis.txt", "\x93\xFA\x96\x7B\x8C\xEA", "\x92\xC7\x89\xC1"},
      {"euc.txt", "\xC6\xFC\xCB\xDC\xB8\xEC", "\xC4\xC9\xB2\xC3"},
      {"jis.txt", "\x1B$BF|K\\8l\x1B(B", "\x1B$BDI2C\x1B(B"},
      {"utf8.txt", "日本語", "追加"},
  };
  SetAutoCheck(false);
  for (const CodeCase& code : cases) {
    SCOPED_TRACE(code.name);
    const std::string path = Add(code.name, code.japanese + "\nline\n");
    Open({path});
    EXPECT_EQ(Editor()->Bytes(), "日本語\r\nline\r\n");
    Editor()->append(QStringLiteral("追加"));
    ASSERT_TRUE(window_->RunAction(TActionId::Save));
    EXPECT_EQ(ReadFileBytes(path), code.japanese + "\nline\n" + code.added);
    EXPECT_FALSE(Record(path).IsModified());
    EXPECT_EQ(Row(path).StateIcon, siEditing);
  }
  EXPECT_TRUE(errors_.empty());
}

// ISO-2022-JP has no half-width katakana: the save says which it widens
// and where, and writes only when told to.
TEST_F(EditorTabsTest, ASaveThatWidensKatakanaAsksFirst) {
  const std::string path = Add("jis.txt", "\x1B$BF|\x1B(B\n");
  Open({path});
  Editor()->append(QStringLiteral("ｶﾞｲﾄﾞ"));
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], path +
                               "\r\nの 2 行目の「ｶﾞ」は「ガ」として保存されます（ISO-2022-JP "
                               "には半角カタカナがありません。このような文字は全部で 3 "
                               "個です）。\r\nこのまま保存しますか？");
  EXPECT_EQ(ReadFileBytes(path), "\x1B$BF|\x1B(B\n");
  EXPECT_TRUE(Record(path).IsModified());
  confirm_ = true;
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  EXPECT_EQ(ReadFileBytes(path), "\x1B$BF|\x1B(B\n\x1B$B%,%$%I\x1B(B");
  EXPECT_FALSE(Record(path).IsModified());
  EXPECT_EQ(Editor()->Bytes(), "日\r\nガイド");  // as the file holds it
  // Nothing to widen: no question.
  Editor()->append(QStringLiteral("。"));
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EditorTabsTest, AFailedSaveKeepsTheTextAndIsTriedAgain) {
  SetAutoCheck(false);
  const std::string path = Add("locked/page.txt", "\x93\xFA\x96\x7B\n");
  Open({path});
  Editor()->append(QStringLiteral("追加"));
  const std::string folder = site_.Path() + "/locked";
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_TRUE(errors_[0].starts_with("ファイルの保存に失敗しました\r\n")) << errors_[0];
  EXPECT_EQ(Row(path).Icon, riLevel0);
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\n");
  EXPECT_EQ(Editor()->Bytes(), "日本\r\n追加");
  EXPECT_TRUE(Record(path).IsModified());

  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ASSERT_TRUE(window_->RunAction(TActionId::SaveAll));
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\n\x92\xC7\x89\xC1");

  // A character Shift_JIS cannot hold is named with its line, which the
  // message offers to go to; nothing is written.
  Editor()->append(QStringLiteral("\r\n😀"));
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_[1].find("3 行目"), std::string::npos) << errors_[1];
  EXPECT_NE(errors_[1].find("😀"), std::string::npos) << errors_[1];
  EXPECT_EQ(ReadFileBytes(path), "\x93\xFA\x96\x7B\n\x92\xC7\x89\xC1");
  EXPECT_EQ(offeredLines_, std::vector<int32_t>{3});
  EXPECT_EQ(Editor()->CaretPlace().Line, 1);  // declined: the caret stays
  goToOfferedLine_ = true;
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
  ASSERT_TRUE(window_->RunAction(TActionId::SaveAll));
  EXPECT_TRUE(SourceTabActive());
  EXPECT_EQ(Editor()->CaretPlace(), (TTextPlace{3, 1}));
}

TEST_F(EditorTabsTest, ClosingKeepsChangesUntilDiscardedAndTheClosingQuestionSeesThem) {
  SetAutoCheck(false);
  const std::string path = Add("page.html", "<p>disk</p>\n");
  int asked = 0;
  window_->Settings().AskClose = [&asked](const QString&) {
    ++asked;
    return false;
  };
  EXPECT_TRUE(window_->Settings().ConfirmClose());

  Open({path});
  EXPECT_TRUE(window_->Actions().Get(TActionId::EndEditAll)->isEnabled());
  EXPECT_FALSE(window_->Settings().ConfirmClose());  // open
  Editor()->append(QStringLiteral("<p>edit</p>\r\n"));
  ASSERT_TRUE(window_->RunAction(TActionId::EndEdit));
  EXPECT_EQ(Pages(), 0);
  EXPECT_EQ(Row(path).StateIcon, siUnsaved);
  EXPECT_EQ(Record(path).State(), THTextFileState::Loaded);
  EXPECT_FALSE(window_->Settings().ConfirmClose());  // closed, not saved
  EXPECT_EQ(asked, 2);

  Open({path});
  EXPECT_EQ(Editor()->Bytes(), "<p>disk</p>\r\n<p>edit</p>\r\n");
  EXPECT_TRUE(Record(path).IsModified());
  EXPECT_EQ(Row(path).StateIcon, siEditing);

  // Discarding leaves an open source alone, and a closed one reads the disk
  // again.
  Select({path});
  ASSERT_TRUE(window_->RunAction(TActionId::NotSave));
  EXPECT_TRUE(Record(path).IsModified());
  ASSERT_TRUE(window_->RunAction(TActionId::EndEditAll));
  EXPECT_FALSE(SourceTabActive());
  EXPECT_EQ(Row(path).StateIcon, siUnsaved);
  Select({path});
  ASSERT_TRUE(window_->RunAction(TActionId::NotSave));
  EXPECT_EQ(Row(path).StateIcon, siNone);
  EXPECT_EQ(Row(path).Icon, riHTML);
  EXPECT_TRUE(window_->Settings().ConfirmClose());
  Open({path});
  EXPECT_EQ(Editor()->Bytes(), "<p>disk</p>\r\n");
  EXPECT_FALSE(Record(path).IsModified());
  ASSERT_TRUE(window_->RunAction(TActionId::EndEdit));
  EXPECT_EQ(Row(path).StateIcon, siNone);
  EXPECT_FALSE(window_->Actions().Get(TActionId::EndEditAll)->isEnabled());
}

TEST_F(EditorTabsTest, EditActionsFollowTheActiveEditor) {
  SetAutoCheck(false);
  Open({Add("a.txt", "abc")});
  const auto enabled = [this](TActionId id) {
    window_->UpdateActions();
    return window_->Actions().Get(id)->isEnabled();
  };
  EXPECT_TRUE(enabled(TActionId::Save));
  EXPECT_TRUE(enabled(TActionId::EditSelectAll));
  EXPECT_FALSE(enabled(TActionId::EditCopy));
  EXPECT_FALSE(enabled(TActionId::EditUndo));
  ASSERT_TRUE(window_->RunAction(TActionId::EditSelectAll));
  EXPECT_TRUE(enabled(TActionId::EditCut));
  ASSERT_TRUE(window_->RunAction(TActionId::EditCut));
  EXPECT_EQ(Editor()->Bytes(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "abc");
  ASSERT_TRUE(window_->RunAction(TActionId::EditUndo));
  EXPECT_EQ(Editor()->Bytes(), "abc");
  EXPECT_TRUE(enabled(TActionId::EditRedo));
  window_->show();
  QApplication::setActiveWindow(window_.get());
  Editor()->setFocus();
  EXPECT_TRUE(enabled(TActionId::EditPaste));
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
  EXPECT_FALSE(enabled(TActionId::EditPaste));  // the editor has no focus
}

TEST_F(EditorTabsTest, TheMessagePanelLeavesTheEditorItsRoom) {
  Open({Add("index.html", PageWithFault(4, 6))});
  window_->show();
  window_->resize(700, 600);
  QApplication::processEvents();
  QWidget* panel = Page()->MessagePanel();
  EXPECT_EQ(panel->height(), TSourcePage::kPanelHeight);
  window_->setMinimumSize(0, 0);
  window_->resize(700, 250);
  QApplication::processEvents();
  EXPECT_LE(panel->height(),
            std::max(Page()->height() - TSourcePage::kEditorRoom, TSourcePage::kPanelMinimum));
  const int shrunk = panel->height();
  EXPECT_LT(shrunk, TSourcePage::kPanelHeight);
  window_->resize(700, 600);
  QApplication::processEvents();
  EXPECT_EQ(panel->height(), shrunk);
}

}  // namespace
}  // namespace tarvel
