#include "app/ExplanationPane.h"

#include <QUrl>

#include "app/AppMessages.h"
#include "app/QtText.h"
#include "files/MessageCatalogue.h"
#include "files/MessageExplanations.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

constexpr const char* kStartTagLink = "#start-tag";

QString Escaped(std::string_view text) { return QtText(text).toHtmlEscaped(); }

void AddSection(QString& html, std::string_view title, std::string_view body) {
  if (body.empty()) return;
  html += QStringLiteral("<h4>%1</h4><p>%2</p>").arg(Escaped(title), Escaped(body));
}

void AddExample(QString& html, std::string_view title, std::string_view body) {
  if (body.empty()) return;
  html += QStringLiteral("<h4>%1</h4><pre>%2</pre>").arg(Escaped(title), Escaped(body));
}

}  // namespace

QString ExplanationHtml(const TMessageDef& def, std::string_view message, int32_t startTagLine) {
  const std::string head = FormatMessage(
      AppText::ExplanationHead,
      {std::to_string(def.code), def.key, std::to_string(def.Level()), LevelName(def.Level())});
  QString html = QStringLiteral("<p><b>%1</b><br>%2</p>")
                     .arg(Escaped(head), Escaped(message.empty() ? def.text : message));
  if (startTagLine > 0) {
    const std::string link = FormatMessage(AppText::StartTagLine, {std::to_string(startTagLine)});
    html += QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                .arg(QLatin1String(kStartTagLink), Escaped(link));
  }
  const TMessageExplanation* entry = ExplanationOf(def.key);
  if (entry == nullptr) return html;
  for (const TExplanationSection& section : ExplanationSections(*entry))
    (section.markup ? AddExample : AddSection)(html, section.caption, section.body);
  if (const TMessageDef* first = FirstCauseOf(*entry))
    AddSection(html, kFirstCauseCaption,
               std::to_string(first->code) + " " + std::string(first->key) + ": " +
                   std::string(first->text));
  return html;
}

TExplanationPane::TExplanationPane(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("ExplanationPane"));
  setOpenLinks(false);
  // Read-only text: only the editor takes what is dropped.
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.toString() == QLatin1String(kStartTagLink)) emit StartTagRequest();
  });
}

void TExplanationPane::Explain(const TMessageDef* def, std::string_view message,
                               int32_t startTagLine) {
  if (def == nullptr) {
    clear();
    return;
  }
  setHtml(ExplanationHtml(*def, message, startTagLine));
}

}  // namespace tarvel
