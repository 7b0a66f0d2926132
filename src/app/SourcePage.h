// One page of the source tabs: the editor of an open text record and, for
// an HTML page, the message list of its last check and the chosen
// message's explanation below a splitter.
#pragma once

#include <QWidget>
#include <cstdint>

class QMenu;
class QSplitter;

namespace tarvel {

class TErrorView;
class TExplanationPane;
class THElement;
class THErrors;
class TMessageMarks;
class THTMLFile;
class THTextFile;
class TSourceEditor;

class TSourcePage : public QWidget {
  Q_OBJECT

 public:
  // The message panel's height as opened, its least, and what the editor
  // keeps above it when the page shrinks.
  static constexpr int kPanelHeight = 130;
  static constexpr int kPanelMinimum = 50;
  static constexpr int kEditorRoom = 100;

  // A page for `record`; `popup` becomes the editor's context menu.
  TSourcePage(THTextFile& record, QMenu* popup);

  // Opens the record's editor on this page (loading the text when needed)
  // and lays the page out. Raises what the record's OpenEditor raises.
  void Open();
  // The message list and the underlines from the record's last check,
  // in colour again.
  void ShowMessages();

  // Chooses the next (or previous) message shown in the list after the one
  // chosen, the first (or last) when none is; its text is selected. False
  // when there is none, or the list waits for the next check.
  bool ChooseMessage(bool forward);

  THTextFile& Record() const { return record_; }
  THTMLFile* Html() const;
  TSourceEditor* Editor() const { return editor_; }
  // Null unless the page is an HTML source.
  TErrorView* ErrorView() const { return errorView_; }
  // The chosen message's explanation; null unless the page is an HTML source.
  TExplanationPane* Explanation() const { return explanation_; }
  QWidget* MessagePanel() const { return panel_; }
  // Null unless the page is an HTML source.
  TMessageMarks* Marks() const { return marks_; }

 signals:
  // The text changed; an HTML page has unchecked itself and greyed its
  // messages and underlines out already.
  void TextEdited();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AddMessagePanel();
  // The panel at most the page's height less kEditorRoom.
  void KeepEditorRoom();
  void EditorChange();
  void ErrorViewSelect();
  static const THElement* OpenedEarlier(const THErrors& errors, int32_t i);
  void SelectStartTag();

  THTextFile& record_;
  QMenu* popup_;
  TSourceEditor* editor_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* panel_ = nullptr;
  TErrorView* errorView_ = nullptr;
  TExplanationPane* explanation_ = nullptr;
  TMessageMarks* marks_ = nullptr;
};

}  // namespace tarvel
