// What the source on screen shows of its file: the status bar's character
// code, line-break kind, "変更あり" and caret place, and a mark of the
// file's own line-break kind at each line end, drawn instead of the
// editor's "CR LF" boxes.
#include <QApplication>
#include <QImage>
#include <string>

#include "EditorTestSupport.h"
#include "app/SourceStatus.h"

namespace tarvel {
namespace {

class SourceStatusTest : public EditorTest {
 protected:
  std::string Status() const { return window_->SourceStatus->text().toStdString(); }
};

TEST_F(SourceStatusTest, ShowsCodeLineBreakChangesAndCaretOfTheSourceOnScreen) {
  SetAutoCheck(false);
  window_->show();
  const std::string euc = Add("euc.txt", "\xC6\xFC\xCB\xDC\n\xB8\xEC\n");
  const std::string jis = Add("jis.txt", "\x1B$B$\"\x1B(B\rx\r");
  const std::string plain = Add("plain.txt", "abc");
  Open({euc});
  EXPECT_EQ(Status(), "EUC-JP  LF  1 行 1 桁");
  Editor()->GoToPlace({2, 2});
  QApplication::processEvents();  // the editor tells of caret moves when it updates
  EXPECT_EQ(Status(), "EUC-JP  LF  2 行 2 桁");
  Editor()->insert(QStringLiteral("語"));
  QApplication::processEvents();
  EXPECT_EQ(Status(), "EUC-JP  LF  変更あり  2 行 2 桁");
  Open({jis});
  EXPECT_EQ(Status(), "ISO-2022-JP  CR  1 行 1 桁");
  Open({plain});  // no line break: a save writes CR LF
  EXPECT_EQ(Status(), "ASCII  CR+LF  1 行 1 桁");
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
  EXPECT_EQ(Status(), "");
  window_->PageControlMain->setCurrentWidget(window_->TabSheetMainEdit);
  window_->PageControlEditor->setCurrentIndex(0);
  EXPECT_EQ(Status(), "EUC-JP  LF  変更あり  2 行 2 桁");
  // Changes kept beyond the undo history (a change of wrapping clears it)
  // are saved too, and the status says so.
  TEditorProp unwrapped = Editor()->Prop();
  unwrapped.WordWrap = !unwrapped.WordWrap;
  Editor()->ApplyProp(unwrapped);
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  EXPECT_EQ(Status(), "EUC-JP  LF  2 行 2 桁");
}

TEST_F(SourceStatusTest, EachLineBreakHasAQuietMarkOfTheFilesKind) {
  SetAutoCheck(false);
  window_->resize(800, 600);
  window_->show();
  Open({Add("lf.txt", "a\nbb\n\nlast")});
  QApplication::processEvents();
  TSourceEditor* editor = Editor();
  EXPECT_FALSE(editor->eolVisibility());
  EXPECT_EQ(editor->LineBreakKind(), lbLF);
  // Three breaks; the last line has none. Each mark stands after its
  // line's text, one row below the last.
  const std::vector<QPoint> places = editor->LineBreakMarkPlaces();
  ASSERT_EQ(places.size(), 3u);
  EXPECT_LT(places[0].x(), places[1].x());
  EXPECT_LT(places[2].x(), places[0].x());  // the empty line's
  EXPECT_LT(places[0].y(), places[1].y());

  // Drawn over the text, and gone without the setting.
  const QImage shown = editor->viewport()->grab().toImage();
  TEditorProp hidden = editor->Prop();
  hidden.RetMarkVisible = false;
  editor->ApplyProp(hidden);
  EXPECT_TRUE(editor->LineBreakMarkPlaces().empty());
  EXPECT_NE(editor->viewport()->grab().toImage(), shown);

  // A file read again with other line breaks shows those.
  WriteFileBytes(Page()->Record().FileName, "a\rb");
  Page()->Record().Reload();
  EXPECT_EQ(editor->LineBreakKind(), lbCR);

  // One shape per kind.
  const QRectF cell(0, 0, 8, 16);
  EXPECT_NE(TSourceEditor::LineBreakMark(lbLF, cell), TSourceEditor::LineBreakMark(lbCR, cell));
  EXPECT_NE(TSourceEditor::LineBreakMark(lbCR, cell), TSourceEditor::LineBreakMark(lbCRLF, cell));
  EXPECT_NE(TSourceEditor::LineBreakMark(lbLF, cell), TSourceEditor::LineBreakMark(lbCRLF, cell));
}

}  // namespace
}  // namespace tarvel
