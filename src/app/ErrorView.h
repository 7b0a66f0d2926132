// The message list under an HTML source: one row a message of the page's
// last check, with the icon of its level and where it stands in the text.
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <string_view>

namespace tarvel {

class THErrors;

class TErrorView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TErrorView(QWidget* parent);

  // Shows `errors` of `text` and enables the list; empty without errors.
  void Fill(const THErrors* errors, std::string_view text);
  // The index of the first chosen message; -1 when none is chosen.
  int ChosenMessage() const;
};

}  // namespace tarvel
