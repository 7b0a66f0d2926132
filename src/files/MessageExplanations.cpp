#include "files/MessageExplanations.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "defs/TextResources.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

// The field a "name:" line fills; null for an unknown name.
std::string* FieldNamed(TMessageExplanation& entry, std::string_view name) {
  const std::pair<std::string_view, std::string TMessageExplanation::*> fields[] = {
      {"meaning", &TMessageExplanation::meaning}, {"why", &TMessageExplanation::why},
      {"causes", &TMessageExplanation::causes},   {"fix", &TMessageExplanation::fix},
      {"before", &TMessageExplanation::before},   {"after", &TMessageExplanation::after},
      {"first", &TMessageExplanation::firstCause}};
  for (const auto& [fieldName, member] : fields)
    if (fieldName == name) return &(entry.*member);
  return nullptr;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Reads one "name: value" line into the current block; false when it is none.
bool ReadField(std::string_view line, TMessageExplanation* entry) {
  const size_t colon = line.find(':');
  if (entry == nullptr || colon == std::string_view::npos) return false;
  std::string* field = FieldNamed(*entry, line.substr(0, colon));
  if (field == nullptr) return false;
  if (!field->empty()) *field += '\n';  // a further line of an example
  *field += Trimmed(line.substr(colon + 1));
  return true;
}

void AppendSection(std::string& text, std::string_view title, std::string_view body) {
  if (body.empty()) return;
  ((text += "\n") += title) += "\n";
  size_t start = 0;
  while (start <= body.size()) {
    const size_t end = std::min(body.find('\n', start), body.size());
    ((text += "  ") += body.substr(start, end - start)) += '\n';
    start = end + 1;
  }
}

}  // namespace

TExplanationsText ParseExplanations(std::string_view text) {
  TExplanationsText result;
  int32_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      result.explanations.emplace_back().key = line.substr(1, line.size() - 2);
      continue;
    }
    TMessageExplanation* current =
        result.explanations.empty() ? nullptr : &result.explanations.back();
    if (!ReadField(line, current))
      result.problems.push_back("line " + std::to_string(lineNumber) + ": " + std::string(line));
  }
  return result;
}

std::span<const TMessageExplanation> MessageExplanations() {
  static const std::vector<TMessageExplanation> explanations =
      ParseExplanations(TextResourceExplanations()).explanations;
  return explanations;
}

const TMessageExplanation* ExplanationOf(std::string_view key) {
  // A handful of rows: a scan is as quick as an index.
  for (const TMessageExplanation& entry : MessageExplanations())
    if (entry.key == key) return &entry;
  return nullptr;
}

std::vector<const TMessageDef*> MessagesNamed(std::string_view keyOrCode) {
  if (const TMessageDef* def = MessageByKey(keyOrCode)) return {def};
  int32_t code = 0;
  const char* end = keyOrCode.data() + keyOrCode.size();
  const auto [stop, error] = std::from_chars(keyOrCode.data(), end, code);
  std::vector<const TMessageDef*> rows;
  if (keyOrCode.empty() || error != std::errc() || stop != end) return rows;
  for (const TMessageDef* def : MessageCatalogue())
    if (def->code == code) rows.push_back(def);
  return rows;
}

std::string_view LevelName(int32_t level) {
  switch (level) {
    case 0: return "HTML文書ではない";
    case 1: return "構文の誤り";
    case 2: return "文書型に反する誤り";
    case 3: return "警告・お知らせ";
    default: return "その他";
  }
}

std::string ExplanationText(const TMessageDef& def) {
  std::string text = std::to_string(def.code) + " " + std::string(def.key) + " (レベル" +
                     std::to_string(def.Level()) + ": " + std::string(LevelName(def.Level())) +
                     ")\n" + std::string(def.text) + "\n";
  const TMessageExplanation* entry = ExplanationOf(def.key);
  if (entry == nullptr) return text;
  for (const TExplanationSection& section : ExplanationSections(*entry))
    AppendSection(text, section.caption, section.body);
  if (const TMessageDef* first = FirstCauseOf(*entry))
    AppendSection(text, kFirstCauseCaption,
                  std::to_string(first->code) + " " + std::string(first->key) + ": " +
                      std::string(first->text));
  return text;
}

std::vector<TExplanationSection> ExplanationSections(const TMessageExplanation& entry) {
  return {{"意味", entry.meaning}, {"なぜ問題か", entry.why},      {"よくある原因", entry.causes},
          {"直し方", entry.fix},   {"修正前", entry.before, true}, {"修正後", entry.after, true}};
}

const TMessageDef* FirstCauseOf(const TMessageExplanation& entry) {
  return MessageByKey(entry.firstCause);
}

}  // namespace tarvel
