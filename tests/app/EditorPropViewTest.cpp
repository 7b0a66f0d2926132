// The editor property set on the source editors: taken when a source
// opens, and again by every open editor when the set is assigned; a change
// of wrapping clears the undo history but not the changes.
#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <cstdint>
#include <string>

#include "EditorTestSupport.h"
#include "app/EditorTabs.h"
#include "app/MainSettings.h"
#include "app/SourceEditor.h"
#include "defs/EditorProp.h"

namespace tarvel {
namespace {

class EditorPropViewTest : public EditorTest {
 protected:
  TEditorProp& Prop() { return window_->Settings().EditorProp1; }
  // The size the text is drawn in; the colouring's styles have their own.
  double ShownPoints() const {
    return Editor()->lexer() != nullptr ? Editor()->lexer()->font(0).pointSizeF()
                                        : Editor()->font().pointSizeF();
  }
  // The rows line `line` takes on the screen.
  long RowsOfLine(int line) const {
    return Editor()->SendScintilla(QsciScintilla::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
  }
};

TEST_F(EditorPropViewTest, AnOpenedEditorShowsTheWindowsSet) {
  const std::string html = Add("a.html", "<title>t</title>\n");
  const std::string text = Add("b.txt", "x\n");
  Open({html});
  EXPECT_EQ(Editor()->tabWidth(), 8);
  EXPECT_GT(Editor()->marginWidth(0), 0);
  EXPECT_EQ(Editor()->wrapMode(), QsciScintilla::WrapCharacter);
  const double designPoints = ShownPoints();

  Prop().TabSpaceCount = 4;
  Prop().LeftbarVisible = false;
  Prop().WordWrap = false;
  Prop().SoftTab = true;
  Prop().RetMarkVisible = false;
  Prop().FontSize = 20;
  window_->RunAction(TActionId::EndEditAll);
  for (const std::string& path : {html, text}) {
    Open({path});
    ASSERT_NE(Editor(), nullptr) << path;
    EXPECT_EQ(Editor()->tabWidth(), 4) << path;
    EXPECT_EQ(Editor()->marginWidth(0), 0) << path;
    EXPECT_EQ(Editor()->wrapMode(), QsciScintilla::WrapNone) << path;
    EXPECT_FALSE(Editor()->indentationsUseTabs()) << path;
    EXPECT_FALSE(Editor()->eolVisibility()) << path;
    EXPECT_NEAR(ShownPoints(), 2 * designPoints, 1.0) << path;
  }
}

TEST_F(EditorPropViewTest, LinesWrapAtWrapByteColumnsOrTheWindowsEdge) {
  const std::string text =
      Add("long.txt", std::string(20, 'a') + "\n" + std::string(21, 'a') + "\n");
  window_->resize(1200, 600);
  window_->show();
  Prop().WrapByte = 20;
  Prop().RetMarkVisible = false;  // the marks take room of their own
  Open({text});
  QApplication::processEvents();
  EXPECT_EQ(RowsOfLine(0), 1);
  EXPECT_EQ(RowsOfLine(1), 2);

  Prop().WrapByte = 1000;  // wider than the window: its edge wraps
  window_->Editors().AssignEditorProp();
  QApplication::processEvents();
  EXPECT_EQ(RowsOfLine(1), 1);
}

// The editor draws a number 3 pixels in from the margin's edge.
TEST(SourceEditorPropTest, TheLineNumberMarginGrowsWithTheLineCount) {
  QMenu popup;
  TSourceEditor editor(&popup, nullptr);
  editor.resize(400, 200);
  editor.show();
  const auto room = [&editor](const std::string& number) {
    return editor.marginWidth(0) -
           editor.SendScintilla(QsciScintilla::SCI_TEXTWIDTH, QsciScintilla::STYLE_LINENUMBER,
                                number.c_str());
  };
  for (const int lines : {1, 9999, 10000, 123456}) {
    std::string text;
    for (int line = 1; line < lines; ++line) text += "x\r\n";
    editor.SetBytes(text);
    ASSERT_EQ(editor.lines(), lines);
    EXPECT_GT(room(std::to_string(lines)), 3) << lines;
    EXPECT_GT(room("0000"), 3) << lines;  // the four columns of the set at least
  }
  editor.SetBytes("x");  // and shrinks again
  EXPECT_LT(room("00000"), 3);
}

// A press inside the selection starts a drag only with drag-and-drop
// editing on; without it the press places the caret.
TEST(SourceEditorPropTest, WithoutDragEditingAPressInTheSelectionPlacesTheCaret) {
  for (const bool selMove : {true, false}) {
    QMenu popup;
    TSourceEditor editor(&popup, nullptr);
    TEditorProp prop;
    prop.SelMove = selMove;
    editor.ApplyProp(prop);
    editor.SetBytes("<p>drag me</p>\r\n");
    editor.resize(400, 200);
    editor.show();
    QApplication::processEvents();
    editor.SendScintilla(QsciScintilla::SCI_SETSEL, 3UL, 10L);
    const QPoint at(
        static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, 5L)),
        static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, 5L)) + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, editor.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &press);
    EXPECT_EQ(editor.hasSelectedText(), selMove) << selMove;
  }
}

// The settings take numbers as typed; the editor stays usable.
TEST_F(EditorPropViewTest, ExtremeNumbersOpenAnUsableEditor) {
  const std::string text = Add("d.txt", "\tx\n");
  window_->show();
  for (const int32_t number : {INT32_MIN, -1, 0, INT32_MAX}) {
    Prop().FontSize = number;
    Prop().TabSpaceCount = number;
    Prop().WrapByte = number;
    Prop().LeftbarColumn = number;
    Prop().MarginLeft = number;
    Open({text});
    window_->Editors().AssignEditorProp();
    QApplication::processEvents();
    EXPECT_GE(Editor()->tabWidth(), 1) << number;
    EXPECT_EQ(Editor()->text(), QStringLiteral("\tx\r\n")) << number;
    window_->RunAction(TActionId::EndEditAll);
  }
}

TEST_F(EditorPropViewTest, AssigningNewWrappingClearsTheUndoHistoryButKeepsTheChanges) {
  const std::string text = Add("c.txt", "x\n");
  Open({text});
  Editor()->insert(QStringLiteral("typed "));
  ASSERT_TRUE(Editor()->isUndoAvailable());

  Prop().TabSpaceCount = 2;  // no wrapping change: the history stays
  window_->Editors().AssignEditorProp();
  EXPECT_EQ(Editor()->tabWidth(), 2);
  EXPECT_TRUE(Editor()->isUndoAvailable());

  Prop().WordWrap = false;
  window_->Editors().AssignEditorProp();
  EXPECT_EQ(Editor()->wrapMode(), QsciScintilla::WrapNone);
  EXPECT_FALSE(Editor()->isUndoAvailable());
  EXPECT_TRUE(Editor()->HasChanges());
  EXPECT_TRUE(Record(text).IsModified());

  // Saving clears what the editor kept.
  ASSERT_TRUE(window_->RunAction(TActionId::Save));
  EXPECT_FALSE(Record(text).IsModified());
}

}  // namespace
}  // namespace tarvel
