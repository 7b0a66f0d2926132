#include "cli/MessagesDoc.h"

#include "files/MessageCatalogue.h"
#include "files/MessageExplanations.h"

namespace tarvel {
namespace {

constexpr std::string_view kTableSlot = "@MESSAGE_TABLE@";
constexpr std::string_view kExplanationsSlot = "@MESSAGE_EXPLANATIONS@";

std::string Flags(const TMessageDef& def) {
  if (def.brokenLink) return " (broken link)";
  return def.verdict ? " (verdict)" : "";
}

std::string MessageTable() {
  std::string table = "| code | key | level | text |\n| --- | --- | --- | --- |";
  for (const TMessageDef* def : MessageCatalogue())
    table += "\n| " + std::to_string(def->code) + " | `" + std::string(def->key) + "`" +
             Flags(*def) + " | " + std::to_string(def->Level()) + " | `" + std::string(def->text) +
             "` |";
  return table;
}

// Markdown reads "<b>" in a paragraph as a tag and "&lt;" as "<": both are
// meant as written.
void AppendParagraph(std::string& text, std::string_view title, std::string_view body) {
  if (body.empty()) return;
  ((text += "\n**") += title) += "**: ";
  for (const char c : body) {
    if (c == '<')
      text += "&lt;";
    else if (c == '>')
      text += "&gt;";
    else if (c == '&')
      text += "&amp;";
    else
      text += c;
  }
  text += "\n";
}

void AppendExample(std::string& text, std::string_view title, std::string_view body) {
  ((((text += "\n") += title) += ":\n\n```html\n") += body) += "\n```\n";
}

std::string ExplanationSections() {
  std::string text;
  for (const TMessageDef* def : MessageCatalogue()) {
    if (!text.empty()) text += '\n';
    text += "### " + std::to_string(def->code) + " `" + std::string(def->key) + "`\n\n";
    text += "レベル" + std::to_string(def->Level()) + " (" + std::string(LevelName(def->Level())) +
            "): `" + std::string(def->text) + "`\n";
    const TMessageExplanation* entry = ExplanationOf(def->key);
    if (entry == nullptr) continue;
    for (const TExplanationSection& section : ExplanationSections(*entry))
      (section.markup ? AppendExample : AppendParagraph)(text, section.caption, section.body);
    if (const TMessageDef* first = FirstCauseOf(*entry))
      AppendParagraph(text, kFirstCauseCaption,
                      std::to_string(first->code) + " `" + std::string(first->key) + "`");
  }
  return text;
}

void ReplaceSlot(std::string& page, std::string_view slot, const std::string& with) {
  if (const size_t at = page.find(slot); at != std::string::npos)
    page.replace(at, slot.size(), with);
}

}  // namespace

std::string MessagesMarkdown(std::string_view page) {
  std::string text =
      "<!-- Generated from docs/messages.md.in, the message catalogue and\n"
      "     data/message-explanations.txt: edit those, then build update-messages-doc. -->\n";
  text += page;
  ReplaceSlot(text, kTableSlot, MessageTable());
  ReplaceSlot(text, kExplanationsSlot, ExplanationSections());
  return text;
}

}  // namespace tarvel
