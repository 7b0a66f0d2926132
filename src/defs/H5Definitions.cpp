#include "defs/H5Definitions.h"

#include <algorithm>

#include "defs/TextResources.h"

namespace tarvel {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> SplitToStrings(std::string_view text) {
  std::vector<std::string> parts;
  for (std::string_view part : Split(text, ',')) parts.emplace_back(part);
  return parts;
}

TH5Attribute ReadAttribute(std::string_view field) {
  TH5Attribute attribute;
  if (!field.empty() && field.front() == '!') {
    attribute.Required = true;
    field.remove_prefix(1);
  }
  const size_t colon = field.find(':', field.starts_with("xml:") ? 4 : 0);
  attribute.Name = field.substr(0, colon);
  if (colon == std::string_view::npos) return attribute;
  const std::string_view type = field.substr(colon + 1);
  attribute.Kind = ValueKindNamed(type);
  if (attribute.Kind == TH5ValueKind::Keywords)
    for (size_t start = 0;;) {
      const size_t end = std::min(type.find('|', start), type.size());
      const std::string_view word = type.substr(start, end - start);
      attribute.Keywords.emplace_back(word == "\"\"" ? std::string_view() : word);
      if (end == type.size()) break;
      start = end + 1;
    }
  return attribute;
}

TH5Category ReadCategory(std::string_view field) {
  TH5Category category;
  const size_t question = field.find('?');
  category.Name = field.substr(0, question);
  if (question == std::string_view::npos) return category;
  const std::string_view condition = field.substr(question + 1);
  const size_t unless = condition.find("!=");
  category.Attribute = condition.substr(0, unless);
  if (unless != std::string_view::npos) {
    category.Unless = condition.substr(unless + 2);
    category.HasUnless = true;
  }
  return category;
}

TH5Content ContentNamed(std::string_view word) {
  if (word == "empty") return TH5Content::Empty;
  if (word == "none") return TH5Content::None;
  if (word == "text") return TH5Content::Text;
  if (word == "any") return TH5Content::Any;
  if (word == "transparent") return TH5Content::Transparent;
  return TH5Content::Listed;
}

// content=transparent,source,track: transparent, and these beside.
void ReadContent(std::string_view field, TH5Element& element) {
  std::vector<std::string> words = SplitToStrings(field);
  if (words.empty()) throw E_TH5Definitions_BadRow("empty content of " + element.Name);
  element.Content = ContentNamed(words.front());
  if (element.Content != TH5Content::Listed) words.erase(words.begin());
  element.Allowed = std::move(words);
}

TH5Element ReadElement(const std::vector<std::string_view>& words) {
  if (words.size() < 2) throw E_TH5Definitions_BadRow("element without name");
  TH5Element element;
  element.Name = words[1];
  for (size_t i = 2; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string_view::npos)
      throw E_TH5Definitions_BadRow("field without '=': " + std::string(words[i]));
    const std::string_view field = words[i].substr(0, equals);
    const std::string_view value = words[i].substr(equals + 1);
    if (field == "cat") {
      for (std::string_view field : Split(value, ','))
        element.Categories.push_back(ReadCategory(field));
    } else if (field == "content") {
      ReadContent(value, element);
    } else if (field == "no") {
      element.Excluded = SplitToStrings(value);
    } else if (field == "parents") {
      element.Parents = SplitToStrings(value);
    } else if (field == "needs") {
      element.Needs = value;
    } else if (field == "attrs") {
      for (std::string_view field : Split(value, ','))
        element.Attributes.push_back(ReadAttribute(field));
    } else {
      throw E_TH5Definitions_BadRow("unknown field: " + std::string(field));
    }
  }
  return element;
}

std::vector<std::string> ValuesOf(std::string_view list) {
  std::vector<std::string> values;
  for (size_t start = 0;;) {
    const size_t end = std::min(list.find('|', start), list.size());
    const std::string_view word = list.substr(start, end - start);
    values.emplace_back(word == "\"\"" ? std::string_view() : word);
    if (end == list.size()) return values;
    start = end + 1;
  }
}

TH5Condition ReadCondition(std::string_view word) {
  using TTest = TH5Condition::TTest;
  TH5Condition condition;
  const size_t equals = word.find('=');
  if (equals == std::string_view::npos) {
    condition.Test = word.starts_with('!') ? TTest::Absent : TTest::Present;
    condition.Attribute = word.substr(word.starts_with('!') ? 1 : 0);
  } else if (equals > 0 && word[equals - 1] == '!') {
    condition.Test = TTest::ValueNotIn;
    condition.Attribute = word.substr(0, equals - 1);
  } else {
    condition.Attribute = word.substr(0, equals);
    condition.Test = condition.Attribute == "parent" ? TTest::ParentIn : TTest::ValueIn;
  }
  if (condition.Attribute.empty()) throw E_TH5Definitions_BadRow("condition without name: " + std::string(word));
  if (equals != std::string_view::npos) condition.Values = ValuesOf(word.substr(equals + 1));
  return condition;
}

// The words from `first` on: the alternatives of one condition.
TH5When ReadWhen(const std::vector<std::string_view>& words, size_t first) {
  if (words.size() <= first) throw E_TH5Definitions_BadRow("rule without condition");
  TH5When when;
  for (size_t i = first; i < words.size(); ++i) when.push_back(ReadCondition(words[i]));
  return when;
}

TH5OrderTerm ReadOrderTerm(std::string_view term) {
  if (term.empty()) throw E_TH5Definitions_BadRow("empty term in an order row");
  const size_t colon = term.find(':');
  if (term.front() == '-' || (term.front() >= '0' && term.front() <= '9')) return {"", std::string(term)};
  return {std::string(term.substr(0, colon)),
          colon == std::string_view::npos ? std::string() : std::string(term.substr(colon + 1))};
}

// min:0<=value<=max:1 as the pairs it orders.
std::vector<TH5OrderRule> ReadOrderChain(std::string_view chain) {
  std::vector<TH5OrderRule> rules;
  size_t pos = chain.find('<');
  if (pos == std::string_view::npos) throw E_TH5Definitions_BadRow("order without '<': " + std::string(chain));
  TH5OrderTerm first = ReadOrderTerm(chain.substr(0, pos));
  while (pos != std::string_view::npos) {
    const bool strict = chain.substr(pos, 2) != "<=";
    const size_t start = pos + (strict ? 1 : 2);
    pos = chain.find('<', start);
    TH5OrderTerm second = ReadOrderTerm(chain.substr(start, pos == std::string_view::npos ? pos : pos - start));
    rules.push_back({first, second, strict});
    first = std::move(second);
  }
  return rules;
}

// The rest of the row after its first `count` words.
std::string RestAfter(std::string_view row, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count; ++n) {
    pos = row.find_first_not_of(' ', pos);
    pos = row.find(' ', pos);
    if (pos == std::string_view::npos)
      throw E_TH5Definitions_BadRow("row too short: " + std::string(row));
  }
  pos = row.find_first_not_of(' ', pos);
  if (pos == std::string_view::npos)
    throw E_TH5Definitions_BadRow("row too short: " + std::string(row));
  return std::string(row.substr(pos));
}

}  // namespace

TH5ValueKind ValueKindNamed(std::string_view type) {
  static const std::unordered_map<std::string_view, TH5ValueKind> kinds = {
      {"url", TH5ValueKind::Url},        {"nurl", TH5ValueKind::NonEmptyUrl},
      {"urls", TH5ValueKind::Urls},      {"srcset", TH5ValueKind::Srcset},
      {"bool", TH5ValueKind::Bool},      {"int", TH5ValueKind::Int},
      {"sint", TH5ValueKind::SignedInt}, {"num", TH5ValueKind::Number},
      {"id", TH5ValueKind::Id},          {"datetime", TH5ValueKind::Datetime},
      {"date-or-time", TH5ValueKind::DateOrTime},
      {"circle-coords", TH5ValueKind::CircleCoords},
      {"rect-coords", TH5ValueKind::RectCoords},
      {"poly-coords", TH5ValueKind::PolyCoords},
      {"json", TH5ValueKind::Json},      {"script-comments", TH5ValueKind::ScriptComments}};
  const auto kind = kinds.find(type);
  if (kind != kinds.end()) return kind->second;
  if (type.find('|') == std::string_view::npos)
    throw E_TH5Definitions_BadRow("unknown value type: " + std::string(type));
  return TH5ValueKind::Keywords;
}

const TH5Attribute* TH5Element::Attribute(std::string_view name) const {
  for (const TH5Attribute& attribute : Attributes)
    if (attribute.Name == name) return &attribute;
  return nullptr;
}

const std::string* TH5Element::Default(std::string_view name) const {
  for (const auto& [attribute, value] : Defaults)
    if (attribute == name) return &value;
  return nullptr;
}

bool TH5Element::AllowsText() const {
  return std::ranges::any_of(
      Allowed, [](const std::string& word) { return word == "flow" || word == "phrasing"; });
}

TH5Definitions::TH5Definitions(std::string_view text) {
  size_t line = 0;
  for (std::string_view row : Split(text, '\n')) {
    ++line;
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (row.empty() || row.front() == '#') continue;
    try {
      ReadRow(row);
    } catch (const E_TH5Definitions_BadRow& bad) {
      throw E_TH5Definitions_BadRow("html5-definitions row " + std::to_string(line) + ": " +
                                    bad.what());
    }
  }
  byNameId_.assign(static_cast<size_t>(TElementNames::kCount) + 1, nullptr);
  for (int32_t id = 1; id <= TElementNames::kCount; ++id)
    byNameId_[static_cast<size_t>(id)] = Element(TElementNames::Name(id));
}

void TH5Definitions::ReadRow(std::string_view row) {
  const std::vector<std::string_view> words = Split(row, ' ');
  if (words.empty()) return;
  const std::string_view kind = words.front();
  if (kind == "element") {
    TH5Element element = ReadElement(words);
    const std::string name = element.Name;
    if (!elements_.emplace(name, std::move(element)).second)
      throw E_TH5Definitions_BadRow("element twice: " + name);
  } else if (kind == "global") {
    for (size_t i = 1; i < words.size(); ++i) {
      TH5Attribute attribute = ReadAttribute(words[i]);
      global_.emplace(attribute.Name, std::move(attribute));
    }
  } else if (kind == "prefix") {
    prefixes_.assign(words.begin() + 1, words.end());
  } else if (kind == "obsolete-element" && words.size() >= 3) {
    obsoleteElements_.emplace(std::string(words[1]), RestAfter(row, 2));
  } else if (kind == "obsolete-attribute" && words.size() >= 4) {
    obsoleteAttributeNames_.emplace(words[2]);
    obsoleteAttributes_.emplace(std::string(words[1]) + ' ' + std::string(words[2]),
                                RestAfter(row, 3));
  } else {
    ReadConditionRow(kind, words);
  }
}

TH5Element& TH5Definitions::ElementOfRow(std::string_view name) {
  const auto found = elements_.find(name);
  if (found == elements_.end())
    throw E_TH5Definitions_BadRow("rule for an element without its row: " + std::string(name));
  return found->second;
}

// The bit that stands for an ancestor named `element` (holding `attribute`
// when not empty); the element's row learns that it can set it.
uint32_t TH5Definitions::AncestorMark(std::string_view element, std::string_view attribute) {
  std::string key = std::string(element) + ' ' + std::string(attribute);
  for (const auto& [name, mark] : marks_)
    if (name == key) return mark;
  if (marks_.size() == 32) throw E_TH5Definitions_BadRow("more than 32 ancestors in ancestor rows");
  const uint32_t mark = uint32_t{1} << marks_.size();
  marks_.emplace_back(std::move(key), mark);
  ElementOfRow(element).AncestorMarks.push_back({std::string(attribute), mark});
  return mark;
}

void TH5Definitions::ReadConditionRow(std::string_view kind, const std::vector<std::string_view>& words) {
  const auto need = [&](size_t count) {
    if (words.size() < count) throw E_TH5Definitions_BadRow("row too short: " + std::string(kind));
  };
  need(3);
  TH5Element& element = ElementOfRow(words[1]);
  if (kind == "default") {
    need(4);
    element.Defaults.emplace_back(words[2], words[3]);
  } else if (kind == "only" || kind == "needs") {
    element.AttributeRules.push_back(
        {kind == "only" ? TH5AttributeRule::TRule::Only : TH5AttributeRule::TRule::Needs,
         SplitToStrings(words[2]), ReadWhen(words, 3)});
  } else if (kind == "value") {
    need(4);
    element.ValueRules.push_back({std::string(words[2]), ValueKindNamed(words[3]), ReadWhen(words, 4)});
  } else if (kind == "text") {
    element.TextRules.push_back({ValueKindNamed(words[2]), ReadWhen(words, 3)});
  } else if (kind == "order") {
    for (TH5OrderRule& rule : ReadOrderChain(words[2])) element.OrderRules.push_back(std::move(rule));
  } else if (kind == "ancestor") {
    need(5);
    const auto attribute = [](std::string_view word) { return word == "-" ? std::string_view() : word; };
    const uint32_t mark = AncestorMark(words[3], attribute(words[4]));
    element.AncestorRules.push_back({std::string(attribute(words[2])), mark, std::string(words[3]),
                                     std::string(attribute(words[4]))});
  } else if (kind == "empty-when") {
    element.EmptyWhen = ReadWhen(words, 2);
  } else {
    throw E_TH5Definitions_BadRow("unknown row: " + std::string(kind));
  }
}

const TH5Element* TH5Definitions::Element(std::string_view name) const {
  const auto found = elements_.find(name);
  return found == elements_.end() ? nullptr : &found->second;
}

const TH5Attribute* TH5Definitions::GlobalAttribute(std::string_view name) const {
  const auto found = global_.find(name);
  return found == global_.end() ? nullptr : &found->second;
}

bool TH5Definitions::HasTakenPrefix(std::string_view name) const {
  return std::ranges::any_of(prefixes_, [name](const std::string& prefix) {
    return name.size() > prefix.size() && name.starts_with(prefix);
  });
}

const std::string* TH5Definitions::ObsoleteElement(std::string_view name) const {
  const auto found = obsoleteElements_.find(name);
  return found == obsoleteElements_.end() ? nullptr : &found->second;
}

const std::string* TH5Definitions::ObsoleteAttribute(std::string_view element,
                                                     std::string_view name) const {
  if (!obsoleteAttributeNames_.contains(name)) return nullptr;
  std::string key;
  key.reserve(element.size() + name.size() + 1);
  for (std::string_view owner : {element, std::string_view("*")}) {
    ((key = owner) += ' ') += name;
    const auto found = obsoleteAttributes_.find(key);
    if (found != obsoleteAttributes_.end()) return &found->second;
  }
  return nullptr;
}

const TH5Definitions& Html5Definitions() {
  static const TH5Definitions definitions(TextResourceHtml5());
  return definitions;
}

}  // namespace tarvel
