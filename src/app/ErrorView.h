// The message list under an HTML source: one row a message of the page's
// last check, with the icon of its level and where it stands in the text.
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel {

class THErrors;

// Where a byte offset stands: the 1-based line and the 1-based column in
// characters (a UTF-8 sequence counts once).
struct TTextPlace {
  int32_t Line = 1;
  int32_t Column = 1;
  bool operator==(const TTextPlace&) const = default;
};

// The places of `positions`, which are in ascending order, in `text` (the
// editing form); a position past the end stands at the end. One pass over
// the text.
std::vector<TTextPlace> TextPlaces(std::string_view text, const std::vector<int32_t>& positions);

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
