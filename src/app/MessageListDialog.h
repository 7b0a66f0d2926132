// ヘルプ → メッセージの一覧: every message of the catalogue, searchable by
// code, key, text and explanation, with the chosen one explained beside.
#pragma once

#include <QDialog>
#include <string_view>

class QLineEdit;
class QTreeWidget;

namespace tarvel {

class TExplanationPane;

class TMessageListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageListDialog(QWidget* parent);

  // The dialog of the window `from` belongs to, created at the first call,
  // shown, raised and with the message `key` chosen (the first row for an
  // unknown key).
  static TMessageListDialog* ShowFor(QWidget* from, std::string_view key = {});

  // Shows the rows whose code, key, text or explanation holds `words` (each
  // of them, ignoring case); all rows for none.
  void Search(const QString& words);
  void Choose(std::string_view key);

  QLineEdit* SearchField() const { return search_; }
  QTreeWidget* List() const { return list_; }
  TExplanationPane* Pane() const { return pane_; }

 private:
  void ShowChosen();

  QLineEdit* search_;
  QTreeWidget* list_;
  TExplanationPane* pane_;
};

}  // namespace tarvel
