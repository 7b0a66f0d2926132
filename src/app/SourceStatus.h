// The status bar's part for the source on screen: its character code and
// line-break kind (those a save writes), "変更あり" while it has unsaved
// changes, and the caret's line and column. Empty while no source is shown.
#pragma once

#include <QLabel>
#include <QPointer>
#include <functional>

namespace tarvel {

class TSourcePage;

class TSourceStatus : public QLabel {
  Q_OBJECT

 public:
  // `shownPage` gives the page on screen, or null.
  TSourceStatus(std::function<TSourcePage*()> shownPage, QWidget* parent);

  // Shows the page on screen now, following its editor from here on.
  void Follow();

 private:
  void Refresh();

  std::function<TSourcePage*()> shownPage_;
  QPointer<TSourcePage> followed_;
  QMetaObject::Connection caretMoved_;
  QMetaObject::Connection modification_;
};

}  // namespace tarvel
