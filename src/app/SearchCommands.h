// The 検索 menu's commands on the source tab: the find bar's (find, next,
// previous, replace), going to a typed line, and stepping through the
// active page's messages. Each acts on the editor on screen only.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tarvel {

class TEditorTabs;
class TFindBar;
class TMainActions;

class TSearchCommands : public QObject {
  Q_OBJECT

 public:
  // Puts the find bar at the bottom of `sourceTab` and connects the actions.
  TSearchCommands(TMainActions& actions, TEditorTabs& editors, QWidget* sourceTab);

  TFindBar& FindBar() const { return *findBar_; }

  // ActionGoToLine: asks for a line (and column) and puts the caret there.
  void GoToLine();
  // ActionNextMessage, ActionPreviousMessage: the next or previous message
  // of the page's list, chosen, with its text selected; false at the end.
  bool ChooseMessage(bool forward);

  // What the user typed to go to, or nothing when cancelled; tests put
  // their own in.
  std::function<std::optional<std::string>(const std::string& place)> AskPlace;
  // A line of the status bar.
  std::function<void(const std::string& text)> ShowStatus;

 private:
  TEditorTabs& editors_;
  TFindBar* findBar_ = nullptr;
};

}  // namespace tarvel
