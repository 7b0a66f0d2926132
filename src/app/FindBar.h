// The find and replace bar at the bottom of the source tab. It acts on the
// editor on screen only (none while the file-list tab is in front): find
// the next or previous match, going round the text's end, replace the
// match selected, or every match of the text or of the selection. What was
// looked for and put in is offered again, most recent first, also in later
// runs (kept in the settings file).
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "parse/TextSearch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tarvel {
class TRegManager;
}

namespace tarvel {

class TSourceEditor;

class TFindBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHistoryLength = 20;

  // `shownEditor` gives the editor on screen, or null.
  TFindBar(std::function<TSourceEditor*()> shownEditor, QWidget* parent);

  // Shows the bar (with the replace row or without) with the editor's
  // selection as the text to find when it is on one line, the text to find
  // focused.
  void ShowFind();
  void ShowReplace();
  // Ctrl+F's bar closed: the keys go back to the editor.
  void Close();

  // Each selects what it found; false when nothing was (the bar says so).
  bool FindNext();
  bool FindPrevious();
  // Replaces the selection when it is a match, then finds the next one.
  bool ReplaceOne();
  // Every match of the text, or of the selection when 選択範囲内 is on, as
  // one undo step; the number replaced.
  size_t ReplaceAll();

  // Both boxes' histories, kept in the settings across runs.
  void LoadHistory(TRegManager& settings);
  void SaveHistory(TRegManager& settings) const;

  QComboBox* FindBox() const { return findBox_; }
  QComboBox* ReplaceBox() const { return replaceBox_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QCheckBox* WholeWord() const { return wholeWord_; }
  QCheckBox* InSelection() const { return inSelection_; }
  // What the last command found or did, as the bar shows it.
  QString Result() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* BuildFindRow();
  QWidget* BuildReplaceRow();
  void Open(bool withReplace);
  TTextSearch Search() const;
  // The editor on screen with something to look for; null otherwise.
  TSourceEditor* Target();
  bool Find(bool forward);
  void Remember(QComboBox* box);
  void Tell(const QString& text);

  std::function<TSourceEditor*()> shownEditor_;
  QComboBox* findBox_ = nullptr;
  QComboBox* replaceBox_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QCheckBox* inSelection_ = nullptr;
  QWidget* replaceRow_ = nullptr;
  QLabel* result_ = nullptr;
};

}  // namespace tarvel
