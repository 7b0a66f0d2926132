// The underlines of an HTML page's messages in its editor: each message's
// span in the colour of its level, with the message as the tooltip where the
// mouse rests. An edit makes them stale: they turn grey and tell nothing
// until the next check of the page marks them again.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvel {

class THErrors;
class TSourceEditor;

class TMessageMarks : public QObject {
  Q_OBJECT

 public:
  // The indicators of levels 0 to 3, one a level, clear of the lexers' own,
  // and after them those of the stale underlines, grey.
  static constexpr int kFirstIndicator = 20;
  static constexpr int kLevels = 4;
  // How long the mouse rests before the tooltip shows.
  static constexpr int kDwellMilliseconds = 500;

  explicit TMessageMarks(TSourceEditor& editor);

  // Underlines the messages of `errors` (none when null) in place of the
  // earlier ones; messages without a span, or of no level 0 to 3, get none.
  void Mark(const THErrors* errors);
  // What an edit does: the underlines grey, the tooltips gone.
  void Grey();
  bool Stale() const { return stale_; }

  // The messages whose span covers `position`, one a line; empty when there
  // is none or the marks are stale.
  QString MessagesAt(int position) const;
  // The indicator of messages of `code`'s level; -1 for other levels.
  static int IndicatorOf(int32_t code);
  // The grey one that its underlines move to when they go stale.
  static int StaleIndicatorOf(int32_t code);

 private:
  struct TMark {
    int32_t Position;
    int32_t Length;
    std::string Message;
  };

  void DefineIndicators();
  void ClearIndicators();
  void MoveUnderlines(int from, int to);
  void ShowTip(int position, int x, int y);

  TSourceEditor& editor_;
  std::vector<TMark> marks_;
  bool stale_ = false;
};

}  // namespace tarvel
