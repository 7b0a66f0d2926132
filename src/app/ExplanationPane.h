// The explanation of one message: its code, key and level, what it means,
// why it matters, its usual causes and how to fix it, with an example.
// Shown under a source's message list and in the list of all messages.
#pragma once

#include <QTextBrowser>
#include <cstdint>
#include <string_view>

namespace tarvel {

struct TMessageDef;

// The pane's text as HTML, every text escaped: `message` as reported (the
// row's text when empty), then the explanation. `startTagLine` above 0 adds
// the line of the start tag the message is about as a link to it.
QString ExplanationHtml(const TMessageDef& def, std::string_view message = {},
                        int32_t startTagLine = 0);

class TExplanationPane : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TExplanationPane(QWidget* parent);

  // Explains `def`, reported as `message`; empty for null.
  void Explain(const TMessageDef* def, std::string_view message = {}, int32_t startTagLine = 0);

 signals:
  // The user followed the start tag's link.
  void StartTagRequest();
};

}  // namespace tarvel
