// Drag and drop in the source editor, and the underlines of a page's
// messages: drops from elsewhere, dropped files, moving and copying the
// editor's own selection, and the underlines through an edit and the next
// check.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "TestMessageRows.h"
#include "app/ErrorView.h"
#include "app/MessageMarks.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

constexpr long kGrey = 0xA0A0A0;  // as Scintilla reads colours: blue, green, red

class EditorMarksTest : public EditorTest {
 protected:
  // An open HTML page, shown, with the caret at the start.
  void OpenShown(const std::string& text) {
    Open({Add("index.html", text)});
    window_->show();
    window_->resize(700, 500);
    QApplication::processEvents();
    Editor()->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0);
  }
  long Send(unsigned int message, unsigned long w = 0, long l = 0) const {
    return Editor()->SendScintilla(message, w, l);
  }
  long Caret() const { return Send(QsciScintilla::SCI_GETCURRENTPOS); }
  QPoint PointOf(int position) const {
    return {static_cast<int>(Send(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position)),
            static_cast<int>(Send(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position)) + 2};
  }
  // Sends a drag of `mime` entering at `from`, moving to `to` and dropping
  // there; whether the drop was taken.
  bool DragAndDrop(const QMimeData& mime, int from, int to) {
    QWidget* view = Editor()->viewport();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(PointOf(from), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(Caret(), from);
    QDragMoveEvent move(PointOf(to), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(Caret(), to);
    QDropEvent drop(PointOf(to), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
  }
  // The colour of the underline of messages of `code`'s level.
  long ColourOf(int32_t code) const {
    return Send(QsciScintilla::SCI_INDICGETFORE,
                static_cast<unsigned long>(TMessageMarks::IndicatorOf(code)));
  }
  bool Underlined(int32_t code, int position) const {
    return Send(QsciScintilla::SCI_INDICATORVALUEAT,
                static_cast<unsigned long>(TMessageMarks::IndicatorOf(code)), position) != 0;
  }
  bool GreyUnderlined(int32_t code, int position) const {
    return Send(QsciScintilla::SCI_INDICATORVALUEAT,
                static_cast<unsigned long>(TMessageMarks::StaleIndicatorOf(code)), position) != 0;
  }
  long GreyColourOf(int32_t code) const {
    return Send(QsciScintilla::SCI_INDICGETFORE,
                static_cast<unsigned long>(TMessageMarks::StaleIndicatorOf(code)));
  }
};

TEST_F(EditorMarksTest, TextFromElsewhereIsDroppedWhereTheCaretFollowedTheMouse) {
  OpenShown("<p>first</p>\n<p>second</p>\n");
  Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 0UL, 2L);
  QMimeData mime;
  mime.setText(QStringLiteral("新しい\n行"));
  ASSERT_TRUE(DragAndDrop(mime, 3, 17));
  EXPECT_EQ(Editor()->Bytes(), "<p>first</p>\r\n<p>新しい\r\n行second</p>\r\n");
  EXPECT_EQ(Send(QsciScintilla::SCI_GETSELECTIONSTART), 17);
  EXPECT_EQ(Send(QsciScintilla::SCI_GETSELECTIONEND), 17 + 14);
  // Marked changed like typing: unchecked, its messages grey.
  EXPECT_TRUE(Editor()->isModified());
  EXPECT_FALSE(Page()->Html()->Checked());
  EXPECT_FALSE(Page()->ErrorView()->isEnabled());
  EXPECT_TRUE(Page()->Marks()->Stale());
}

TEST_F(EditorMarksTest, LeavingPutsTheCaretBackAndDroppedFilesChangeNothing) {
  const std::string text = "<p>first</p>\r\n<p>second</p>\r\n";
  OpenShown(text);
  Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 4UL, 7L);
  QMimeData words;
  words.setText(QStringLiteral("x"));
  QDragEnterEvent enter(PointOf(20), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Editor()->viewport(), &enter);
  EXPECT_EQ(Caret(), 20);
  QDragLeaveEvent leave;
  QApplication::sendEvent(Editor()->viewport(), &leave);
  EXPECT_EQ(Send(QsciScintilla::SCI_GETANCHOR), 4);
  EXPECT_EQ(Caret(), 7);

  // Files, also when they come with their names as text, are refused.
  QMimeData files;
  const QString path = QString::fromStdString(site_.Path() + "/index.html");
  files.setUrls({QUrl::fromLocalFile(path)});
  files.setText(path);
  EXPECT_FALSE(DragAndDrop(files, 3, 17));
  EXPECT_EQ(Editor()->Bytes(), text);
  EXPECT_FALSE(Editor()->isModified());
  EXPECT_TRUE(Page()->Html()->Checked());
  EXPECT_EQ(Caret(), 7);
}

TEST_F(EditorMarksTest, TheEditorIsTheOnlyDropTarget) {
  OpenShown("<p>x</p>\n");
  for (const QWidget* widget : window_->findChildren<QWidget*>()) {
    if (!widget->acceptDrops()) continue;
    EXPECT_TRUE(widget == Editor() || widget == Editor()->viewport())
        << widget->metaObject()->className();
  }
  EXPECT_FALSE(window_->acceptDrops());
}

// Records the types of the data the editor makes, for a drag or the
// clipboard, and runs a drag as another program may end it.
class TProbeEditor : public TSourceEditor {
 public:
  using TSourceEditor::TSourceEditor;
  QStringList formats;

  // The drag ends as a move taken by another program: the editor control
  // then clears the selection it dragged.
  void DragMovedAway() {
    RunOwnDrag([this] {
      delete toMimeData(selectedText().toUtf8(), false);
      SendScintilla(SCI_CLEAR);
    });
  }

 protected:
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override {
    QMimeData* mime = TSourceEditor::toMimeData(text, rectangular);
    const_cast<TProbeEditor*>(this)->formats = mime->formats();
    return mime;
  }
};

void SendMouse(QWidget* view, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

// Offscreen the drag ends at once, untaken; what it carried is what counts.
TEST(SourceEditorDragTest, ADragOutCarriesPlainTextAndNeverRemovesIt) {
  QMenu popup;
  TProbeEditor editor(&popup, nullptr);
  editor.SetBytes("<p>drag me</p>\r\n");
  editor.resize(400, 200);
  editor.show();
  QApplication::processEvents();
  editor.SendScintilla(QsciScintilla::SCI_SETSEL, 3UL, 10L);
  QWidget* view = editor.viewport();
  const auto point = [&editor](int position) {
    return QPoint(static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL,
                                                        static_cast<long>(position))),
                  static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL,
                                                        static_cast<long>(position))) +
                      2);
  };
  editor.formats.clear();
  SendMouse(view, QEvent::MouseButtonPress, point(5), Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, point(5) + QPoint(40, 30), Qt::LeftButton);
  EXPECT_EQ(editor.formats, QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(editor.Bytes(), "<p>drag me</p>\r\n");
  SendMouse(view, QEvent::MouseButtonRelease, point(5) + QPoint(40, 30), Qt::NoButton);

  // Another program reports a move: the text and the selection stay, and
  // the editor takes typing again.
  editor.SendScintilla(QsciScintilla::SCI_SETSEL, 3UL, 10L);
  editor.DragMovedAway();
  EXPECT_EQ(editor.Bytes(), "<p>drag me</p>\r\n");
  EXPECT_EQ(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART), 3);
  EXPECT_EQ(editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND), 10);
  EXPECT_FALSE(editor.isReadOnly());
  EXPECT_FALSE(editor.isModified());

  editor.copy();
  EXPECT_TRUE(editor.formats.contains(QStringLiteral("text/plain")));
}

struct DropCase {
  const char* what;
  int position;
  bool own;
  bool copy;
  std::string text;  // afterwards
  int selectionStart, selectionEnd;
};

// The selection is "234" of "0123456789".
TEST_F(EditorMarksTest, DroppingTheOwnSelectionMovesOrCopiesIt) {
  const DropCase cases[] = {
      {"moved forward", 8, true, false, "0156723489", 5, 8},
      {"moved back", 0, true, false, "2340156789", 0, 3},
      {"moved onto its edge", 5, true, false, "0123456789", 5, 5},
      {"moved into itself", 3, true, false, "0123456789", 3, 3},
      {"copied forward", 8, true, true,
       "01234567234"
       "89",
       8, 11},
      {"copied beside itself", 5, true, true,
       "01234234"
       "56789",
       5, 8},
      {"copied into itself", 3, true, true, "0123456789", 3, 3},
      {"from elsewhere into it", 3, false, false,
       "012"
       "234"
       "3456789",
       3, 6},
  };
  SetAutoCheck(false);
  OpenShown("0123456789");
  for (const DropCase& drop : cases) {
    SCOPED_TRACE(drop.what);
    Editor()->SetBytes("0123456789");
    Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 2UL, 5L);
    Editor()->DropText(drop.position, "234", drop.own, drop.copy);
    EXPECT_EQ(Editor()->Bytes(), drop.text);
    EXPECT_EQ(Send(QsciScintilla::SCI_GETSELECTIONSTART), drop.selectionStart);
    EXPECT_EQ(Send(QsciScintilla::SCI_GETSELECTIONEND), drop.selectionEnd);
    EXPECT_EQ(Editor()->isModified(), drop.text != "0123456789");
  }
  // A move is one step to undo.
  Editor()->SetBytes("0123456789");
  Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 2UL, 5L);
  Editor()->DropText(8, "234", true, false);
  Editor()->undo();
  EXPECT_EQ(Editor()->Bytes(), "0123456789");
}

TEST_F(EditorMarksTest, EachMessageIsUnderlinedInItsLevelsColourWithItsTooltip) {
  SetAutoCheck(false);
  OpenShown("<p><blink>x</blink></p>\r\n");
  THErrors errors;
  errors.Add(TestRow(911), "ページ全体", 0, 0, nullptr);         // no span
  errors.Add(TestRow(3001), "<p> の注意", 0, 3, nullptr);        // level 3
  errors.Add(TestRow(2001), "<blink> は未定義", 3, 7, nullptr);  // level 2
  errors.Add(TestRow(1001), "構文", 5, 2, nullptr);              // level 1, inside the one above
  errors.Add(TestRow(1002), "末尾を越える", 20, 99, nullptr);    // cut at the end
  errors.Add(TestRow(9001), "水準なし", 0, 5, nullptr);          // no level 0 to 3
  TMessageMarks& marks = *Page()->Marks();
  marks.Mark(&errors);

  const long all = Send(QsciScintilla::SCI_GETLENGTH);
  EXPECT_FALSE(Underlined(911, 0));
  EXPECT_EQ(TMessageMarks::IndicatorOf(9001), -1);
  for (int at = 0; at < all; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(Underlined(3001, at), at < 3);
    EXPECT_EQ(Underlined(2001, at), at >= 3 && at < 10);
    EXPECT_EQ(Underlined(1001, at), (at >= 5 && at < 7) || at >= 20);
  }
  EXPECT_EQ(ColourOf(0), 0x0000E0);
  EXPECT_EQ(ColourOf(1001), 0x0080FF);
  EXPECT_EQ(ColourOf(2001), 0x0088B0);
  EXPECT_EQ(ColourOf(3001), 0xFF4000);

  EXPECT_EQ(marks.MessagesAt(5), "<blink> は未定義\n構文");
  EXPECT_EQ(marks.MessagesAt(11), "");
  emit Editor()->SCN_DWELLSTART(5, PointOf(5).x(), PointOf(5).y());
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;blink&gt;")))
      << QToolTip::text().toStdString();

  // The underlines move to grey indicators of their own, span for span.
  marks.Grey();
  EXPECT_EQ(GreyColourOf(1001), kGrey);
  for (int at = 0; at < all; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(GreyUnderlined(3001, at), at < 3);
    EXPECT_EQ(GreyUnderlined(2001, at), at >= 3 && at < 10);
    EXPECT_EQ(GreyUnderlined(1001, at), (at >= 5 && at < 7) || at >= 20);
    EXPECT_FALSE(Underlined(1001, at) || Underlined(2001, at) || Underlined(3001, at));
  }
  EXPECT_EQ(marks.MessagesAt(5), "");
  marks.Mark(nullptr);
  EXPECT_FALSE(Underlined(2001, 5));
  EXPECT_FALSE(GreyUnderlined(2001, 5));
  EXPECT_EQ(ColourOf(1001), 0x0080FF);
}

TEST_F(EditorMarksTest, AnEditGreysTheUnderlinesAndF9BringsThemBack) {
  OpenShown(PageWithFault(4, 6));  // checked as it opens
  const auto spansUnderlined = [this] {
    const THErrors& errors = *Page()->Html()->Errors();
    int underlined = 0;
    for (int32_t i = 0; i < errors.Count(); ++i) {
      if (errors.Lengths(i) == 0) continue;
      const long bits = Send(QsciScintilla::SCI_INDICATORALLONFOR,
                             static_cast<unsigned long>(errors.Positions(i)));
      EXPECT_NE(bits & (1L << TMessageMarks::IndicatorOf(errors.Codes(i))), 0) << i;
      ++underlined;
    }
    return underlined;
  };
  EXPECT_GT(spansUnderlined(), 0);
  const int32_t code = Page()->Html()->Errors()->Codes(0);
  const long colour = ColourOf(code);

  const int32_t at = Page()->Html()->Errors()->Positions(0);
  Editor()->SendScintilla(QsciScintilla::SCI_INSERTTEXT, 0UL, "\r\n");
  EXPECT_TRUE(Page()->Marks()->Stale());
  EXPECT_TRUE(GreyUnderlined(code, at + 2));  // where its text went
  EXPECT_FALSE(Underlined(code, at + 2));
  EXPECT_FALSE(Page()->ErrorView()->isEnabled());

  ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  EXPECT_FALSE(Page()->Marks()->Stale());
  EXPECT_EQ(ColourOf(code), colour);
  EXPECT_GT(spansUnderlined(), 0);  // at the positions of the new check
}

}  // namespace
}  // namespace tarvel
