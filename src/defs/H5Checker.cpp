#include "defs/H5Checker.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/CheckerMessages.h"
#include "defs/H5Formats.h"
#include "defs/H5Messages.h"
#include "defs/H5TableModel.h"
#include "parse/H5TreeBuilder.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The standard's valid floating-point number: -?digits(.digits)?([eE][+-]?digits)?
bool IsNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const size_t exponent = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, exponent);
  const size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  if (point != std::string_view::npos) {
    const std::string_view fraction = mantissa.substr(point + 1);
    if (!AllDigits(fraction) || !(whole.empty() || AllDigits(whole))) return false;
  } else if (!AllDigits(whole)) {
    return false;
  }
  if (exponent == std::string_view::npos) return true;
  std::string_view power = text.substr(exponent + 1);
  if (power.starts_with('+') || power.starts_with('-')) power.remove_prefix(1);
  return AllDigits(power);
}

// A URL the way the check reads it: blanks around it are dropped, blanks
// and backslashes inside it are faults.
bool IsCleanUrl(std::string_view url) {
  return url.find_first_of(" \t\n\r\f\\") == std::string_view::npos;
}

// Each candidate of a srcset value: its URL, up to the first blank.
std::vector<std::string_view> SrcsetUrls(std::string_view value) {
  std::vector<std::string_view> urls;
  size_t pos = 0;
  while (pos < value.size()) {
    while (pos < value.size() && (IsBlank(value[pos]) || value[pos] == ',')) ++pos;
    if (pos >= value.size()) break;
    size_t end = pos;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    std::string_view url = value.substr(pos, end - pos);
    // A URL may hold commas but not end with one: "a.png," ends its candidate.
    const bool endsCandidate = url.ends_with(',');
    while (url.ends_with(',')) url.remove_suffix(1);
    if (!url.empty()) urls.push_back(url);
    pos = end;
    if (!endsCandidate) {
      const size_t comma = value.find(',', pos);
      pos = comma == std::string_view::npos ? value.size() : comma + 1;
    }
  }
  return urls;
}

// The kinds that are formats of a text rather than of one attribute.
bool FormatFits(TH5ValueKind kind, std::string_view text) {
  switch (kind) {
    case TH5ValueKind::Datetime: return IsTimeDatetime(text);
    case TH5ValueKind::DateOrTime: return IsDateOrGlobalDatetime(text);
    case TH5ValueKind::CircleCoords: return IsCoords(text, 3, false);
    case TH5ValueKind::RectCoords: return IsCoords(text, 4, false);
    case TH5ValueKind::PolyCoords: return IsCoords(text, 6, true);
    case TH5ValueKind::Json: return IsJson(text);
    case TH5ValueKind::ScriptComments: return IsScriptComments(text);
    default: return true;
  }
}

bool ValueFits(const TH5Attribute& rule, const THAttribute& attribute) {
  const std::string_view value = attribute.Value;
  switch (rule.Kind) {
    case TH5ValueKind::Any: return true;
    case TH5ValueKind::Url: return IsCleanUrl(TrimBlanks(value));
    case TH5ValueKind::NonEmptyUrl: {
      const std::string_view url = TrimBlanks(value);
      return !url.empty() && IsCleanUrl(url);
    }
    case TH5ValueKind::Urls:
    case TH5ValueKind::Srcset: return true;
    case TH5ValueKind::Bool: return value.empty() || EqualsIgnoringCase(value, rule.Name);
    case TH5ValueKind::Int: return AllDigits(value);
    case TH5ValueKind::SignedInt: return AllDigits(value.starts_with('-') ? value.substr(1) : value);
    case TH5ValueKind::Number: return IsNumber(value);
    case TH5ValueKind::Id:
      return !value.empty() && std::ranges::none_of(value, IsBlank);
    case TH5ValueKind::Keywords:
      return std::ranges::any_of(rule.Keywords, [value](const std::string& keyword) {
        return EqualsIgnoringCase(value, keyword);
      });
    default: return FormatFits(rule.Kind, value);
  }
}

bool Contains(const std::vector<std::string>& words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
}

bool ContainsIgnoringCase(const std::vector<std::string>& words, std::string_view word) {
  return std::ranges::any_of(words, [word](const std::string& w) { return EqualsIgnoringCase(w, word); });
}

// The value a condition reads: the attribute's, else its missing value default.
const std::string* ValueForCondition(const THElement& element, const TH5Element& row, const std::string& name) {
  const int32_t i = element.IndexOfAttribute(name);
  return i >= 0 ? &element.AttributeValue(i) : row.Default(name);
}

bool Holds(const TH5Condition& condition, const THElement& element, const TH5Element& row) {
  using TTest = TH5Condition::TTest;
  switch (condition.Test) {
    case TTest::Present: return element.HasAttribute(condition.Attribute);
    case TTest::Absent: return !element.HasAttribute(condition.Attribute);
    case TTest::ParentIn:
      return element.Parent != nullptr && element.Parent->Kind == nkElement &&
             Contains(condition.Values, element.Parent->Name);
    case TTest::ValueIn:
    case TTest::ValueNotIn: {
      const std::string* value = ValueForCondition(element, row, condition.Attribute);
      const bool in = value != nullptr && ContainsIgnoringCase(condition.Values, *value);
      return in == (condition.Test == TTest::ValueIn);
    }
  }
  return false;
}

bool Holds(const TH5When& when, const THElement& element, const TH5Element& row) {
  return std::ranges::any_of(when, [&](const TH5Condition& c) { return Holds(c, element, row); });
}

std::string JoinValues(const std::vector<std::string>& values, std::string_view open = "",
                       std::string_view close = "") {
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text += "、";
    ((text += open) += value.empty() ? "\"\"" : value) += close;
  }
  return text;
}

// A condition in the message's words: "src属性がある", "type属性がfile以外の".
std::string Describe(const TH5When& when) {
  using TTest = TH5Condition::TTest;
  std::string text;
  for (const TH5Condition& c : when) {
    if (!text.empty()) text += "か、";
    switch (c.Test) {
      case TTest::Present: text += c.Attribute + "属性がある"; break;
      case TTest::Absent: text += c.Attribute + "属性がない"; break;
      case TTest::ParentIn: text += "親要素が" + JoinValues(c.Values, "<", ">") + "の"; break;
      case TTest::ValueIn: text += c.Attribute + "属性が" + JoinValues(c.Values) + "の"; break;
      case TTest::ValueNotIn: text += c.Attribute + "属性が" + JoinValues(c.Values) + "以外の"; break;
    }
  }
  return text;
}

bool ReadNumber(std::string_view text, double& number) {
  if (!IsNumber(text)) return false;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
  return fault == std::errc() && end == text.data() + text.size();
}

// Whether `element` has the category `name` by the row `row`.
bool HasCategory(const TH5Element& row, const THElement& element, std::string_view name) {
  for (const TH5Category& category : row.Categories) {
    if (category.Name != name) continue;
    if (category.Attribute.empty()) return true;
    const int32_t i = element.IndexOfAttribute(category.Attribute);
    if (!category.HasUnless) {
      if (i >= 0) return true;
    } else if (i < 0 || !EqualsIgnoringCase(element.AttributeValue(i), category.Unless)) {
      return true;
    }
  }
  return false;
}

// Whether a set of categories and names takes the element: by its name or
// one of its categories. An element without a row (a custom element) counts
// as flow and phrasing content.
bool SetTakes(const std::vector<std::string>& set, const TH5Element* row, const THElement& element) {
  if (Contains(set, element.Name)) return true;
  if (row == nullptr) return Contains(set, "flow") || Contains(set, "phrasing");
  return std::ranges::any_of(set, [&](const std::string& word) { return HasCategory(*row, element, word); });
}

class TChecker {
 public:
  TChecker(THErrors& errors, THCheckResults& results, const TH5Definitions& definitions)
      : errors_(errors), results_(results), definitions_(definitions) {}

  void Check(const THElement& node) {
    if (node.Kind != nkElement && node.Kind != nkText) return;
    // Nodes come in tree order: the elements open above this one are its
    // ancestors.
    while (!path_.empty() && path_.back().element != node.Parent) path_.pop_back();
    if (node.Kind == nkElement) {
      CheckElement(node);
    } else if ((node.Kind == nkText) && node.Parent != nullptr) {
      CheckText(node);
    }
  }

  void SetTitle() const {
    if (title_ != nullptr) results_.Title = NormalizeBlanks(std::string(title_->ContentText()));
  }

 private:
  // What the check knows of an element once it has seen it; its children
  // read it. Elements are met parents first.
  struct TState {
    const TH5Element* row = nullptr;
    // The element whose content model governs this one's children: itself,
    // or for transparent content its nearest such ancestor's (null: none).
    const THElement* model = nullptr;
    const TH5Element* modelRow = nullptr;
    bool foreign = false;  // inside svg or math: the table does not apply
    // The nearest ancestor (or the element itself) for each row whose
    // exclusions apply; one entry per row, so as long as the table at most.
    std::shared_ptr<const std::vector<const THElement*>> excluding;
    uint32_t marks = 0;    // the ancestors that ancestor rules ask for, one bit each
    bool emptied = false;  // a condition of its row lets it hold no element
    bool textAllowed = false;  // by the content model of modelRow
  };
  struct TOpen {
    const THElement* element;
    TState state;
  };

  // The state of an open ancestor of the node at hand.
  const TState* StateOf(const THElement* element) const {
    for (auto open = path_.rbegin(); open != path_.rend(); ++open)
      if (open->element == element) return &open->state;
    return nullptr;
  }

  void CheckElement(const THElement& element) {
    const TState* parent = StateOf(element.Parent);
    TState state;
    if (parent != nullptr) state.marks = parent->marks;
    if (parent != nullptr && (parent->foreign || IsForeignRoot(*element.Parent))) {
      state.foreign = true;
      CheckUnknownAttributes(element);
      path_.push_back({&element, std::move(state)});
      return;
    }
    state.row = definitions_.Element(element.Name, element.NameId);
    if (state.row == nullptr) ReportUnknown(element);
    if (parent != nullptr) state.excluding = parent->excluding;
    if (state.row != nullptr) {
      CheckPlace(element, *state.row);
      CheckAttributes(element, *state.row);
      if (!state.row->Needs.empty()) CheckNeeds(element, *state.row);
      static const int32_t kTitle = TElementNames::Id("title");
      if (element.NameId == kTitle && title_ == nullptr) title_ = &element;
      CheckConditions(element, *state.row);
      CheckAncestors(element, *state.row, state);
      CheckStructure(element);
      state.emptied = !state.row->EmptyWhen.empty() && Holds(state.row->EmptyWhen, element, *state.row);
    } else {
      CheckUnknownAttributes(element);
    }
    if (parent != nullptr && parent->emptied) {
      Report(errors_, CheckerMsg::ChildNotAllowed, {kHtml5Label, element.Parent->Name, element.Name},
             element.StartTagPos, element.StartTagLen, &element);
    } else if (parent != nullptr && (state.row == nullptr || state.row->Parents.empty())) {
      // An element with a parents rule is judged by that rule alone.
      CheckAsChild(element, state.row, *parent);
    }
    CheckExclusions(element, state);
    ModelOf(element, state, parent);
    if (state.row != nullptr && !state.row->Excluded.empty()) AddExcluding(element, state);
    path_.push_back({&element, std::move(state)});
  }

  // Names with a TElementNames id are told by it; the others, which have
  // none, only by their text.
  static bool IsForeignRoot(const THElement& element) {
    return element.NameId == 0 && (element.Name == "svg" || element.Name == "math");
  }

  void ReportUnknown(const THElement& element) {
    if (element.Name.find('-') != std::string::npos) return;  // a custom element
    if (const std::string* replacement = definitions_.ObsoleteElement(element.Name))
      Report(errors_, H5Msg::ObsoleteElement, {kHtml5Label, element.Name, *replacement},
             element.StartTagPos, element.StartTagLen, &element);
    else
      Report(errors_, CheckerMsg::UndefinedElement, {kHtml5Label, element.Name},
             element.StartTagPos, element.StartTagLen, &element);
  }

  // "dl/div" in a parents rule: a div whose own parent is a dl.
  static bool ParentFits(const std::vector<std::string>& parents, const THElement& parent) {
    for (const std::string& rule : parents) {
      const size_t slash = rule.find('/');
      if (slash == std::string::npos) {
        if (rule == parent.Name) return true;
      } else if (std::string_view(rule).substr(slash + 1) == parent.Name && parent.Parent != nullptr &&
                 std::string_view(rule).substr(0, slash) == parent.Parent->Name) {
        return true;
      }
    }
    return false;
  }

  // A template's content is a fragment for any place: its parents rules wait.
  void CheckPlace(const THElement& element, const TH5Element& row) {
    if (row.Parents.empty() || element.Parent == nullptr || element.Parent->Name == "template") return;
    if (element.Parent->Kind == nkElement && ParentFits(row.Parents, *element.Parent)) return;
    Report(errors_, CheckerMsg::NotAllowedHere, {kHtml5Label, element.Name}, element.StartTagPos,
           element.StartTagLen, &element);
  }

  void CheckAsChild(const THElement& element, const TH5Element* row, const TState& parent) {
    if (parent.model == nullptr || parent.modelRow == nullptr) return;
    const TH5Element& model = *parent.modelRow;
    if (model.Content == TH5Content::Any) return;
    if (model.Content != TH5Content::Empty && SetTakes(model.Allowed, row, element)) return;
    // An element the table does not know has had its message.
    if (row == nullptr && definitions_.ObsoleteElement(element.Name) != nullptr) return;
    Report(errors_, CheckerMsg::ChildNotAllowed, {kHtml5Label, element.Parent->Name, element.Name},
           element.StartTagPos, element.StartTagLen, &element);
  }

  void CheckText(const THElement& text) {
    const TState* parent = StateOf(text.Parent);
    if (parent == nullptr || parent->foreign || parent->modelRow == nullptr) return;
    if (parent->textAllowed) return;
    if (std::ranges::all_of(text.NodeText(), IsBlank)) return;
    Report(errors_, CheckerMsg::TextNotAllowed, {kHtml5Label, text.Parent->Name}, text.TextPos,
           text.TextLen, text.Parent);
  }

  void CheckExclusions(const THElement& element, const TState& state) {
    if (state.excluding == nullptr) return;
    for (const THElement* ancestor : *state.excluding) {
      const TH5Element& ancestorRow = *StateOf(ancestor)->row;
      if (!SetTakes(ancestorRow.Excluded, state.row, element)) continue;
      Report(errors_, CheckerMsg::ExcludedDescendant, {kHtml5Label, ancestor->Name, element.Name},
             element.StartTagPos, element.StartTagLen, ancestor);
    }
  }

  void AddExcluding(const THElement& element, TState& state) {
    auto excluding = std::make_shared<std::vector<const THElement*>>();
    if (state.excluding != nullptr)
      for (const THElement* ancestor : *state.excluding)
        if (StateOf(ancestor)->row != state.row) excluding->push_back(ancestor);
    excluding->push_back(&element);
    state.excluding = std::move(excluding);
  }

  static void ModelOf(const THElement& element, TState& state, const TState* parent) {
    // A custom or unknown element: the table says nothing of its content.
    if (state.row == nullptr) return;
    if (state.row->Content == TH5Content::Transparent && parent != nullptr &&
        parent->modelRow != nullptr) {
      state.model = parent->model;
      state.modelRow = parent->modelRow;
      state.textAllowed = parent->textAllowed;
      return;
    }
    state.model = &element;
    state.modelRow = state.row;
    const TH5Content content = state.row->Content;
    state.textAllowed = content == TH5Content::Any || content == TH5Content::Text || state.row->AllowsText();
  }

  void CheckAttributes(const THElement& element, const TH5Element& row) {
    const bool takesAny = row.Attribute("*") != nullptr;
    for (const THAttribute* attribute : element.Attributes) {
      const TH5Attribute* rule = row.Attribute(attribute->Name);
      if (rule == nullptr) rule = definitions_.GlobalAttribute(attribute->Name);
      if (rule == nullptr && takesAny) {
        CheckUnknownAttribute(*attribute);
        continue;
      }
      if (const std::string* replacement = definitions_.ObsoleteAttribute(element.Name, attribute->Name)) {
        Report(errors_, H5Msg::ObsoleteAttribute,
               {kHtml5Label, element.Name, attribute->Name, *replacement}, attribute->NamePos,
               attribute->NameLen, &element);
      } else if (rule == nullptr) {
        if (!definitions_.HasTakenPrefix(attribute->Name))
          Report(errors_, CheckerMsg::UndefinedAttribute, {kHtml5Label, element.Name, attribute->Name},
                 attribute->NamePos, attribute->NameLen, &element);
        continue;
      }
      if (rule == nullptr) continue;
      if (!ValueFits(*rule, *attribute))
        Report(errors_, CheckerMsg::InvalidAttributeValue,
               {kHtml5Label, element.Name, attribute->Name, attribute->Value}, attribute->ValuePos,
               attribute->ValueLen, &element);
      if (rule->IsLink()) CollectLinks(*rule, *attribute);
    }
    for (const TH5Attribute& rule : row.Attributes)
      if (rule.Required && !element.HasAttribute(rule.Name) && !CaptionStandsFor(element, rule))
        Report(errors_, CheckerMsg::RequiredAttributeMissing, {kHtml5Label, element.Name, rule.Name},
               element.StartTagPos, element.StartTagLen, &element);
  }

  // An image in a figure with a caption may go without alt: the caption
  // says what it shows. Each figure's children are looked through once.
  bool CaptionStandsFor(const THElement& element, const TH5Attribute& rule) {
    if (element.Name != "img" || rule.Name != "alt" || element.Parent == nullptr ||
        element.Parent->Name != "figure")
      return false;
    const auto [entry, isNew] = captioned_.try_emplace(element.Parent, false);
    if (isNew)
      entry->second = std::ranges::any_of(element.Parent->Children, [](const THElement* child) {
        return child->Kind == nkElement && child->Name == "figcaption";
      });
    return entry->second;
  }

  // Attributes of an element outside the table (svg and math content
  // included) are not judged; their links still count, as a browser
  // fetches them.
  void CheckUnknownAttributes(const THElement& element) {
    for (const THAttribute* attribute : element.Attributes) CheckUnknownAttribute(*attribute);
  }
  void CheckUnknownAttribute(const THAttribute& attribute) {
    static const TH5Attribute kLink{"href", TH5ValueKind::Url, {}, false};
    const std::string& name = attribute.Name;
    if (name == "href" || name == "src" || name == "xlink:href") CollectLinks(kLink, attribute);
  }

  void CollectLinks(const TH5Attribute& rule, const THAttribute& attribute) {
    const std::string_view value = TrimBlanks(attribute.Value);
    if (rule.Kind == TH5ValueKind::Srcset) {
      for (std::string_view url : SrcsetUrls(value)) results_.Links.push_back({std::string(url), &attribute});
    } else if (rule.Kind == TH5ValueKind::Urls) {
      size_t pos = 0;
      while (pos < value.size()) {
        size_t end = pos;
        while (end < value.size() && !IsBlank(value[end])) ++end;
        if (end > pos) results_.Links.push_back({std::string(value.substr(pos, end - pos)), &attribute});
        pos = end + 1;
      }
    } else if (!value.empty()) {
      results_.Links.push_back({std::string(value), &attribute});
    }
  }

  // The rows' rules that depend on other attributes, the parent or the text.
  void CheckConditions(const THElement& element, const TH5Element& row) {
    for (const TH5AttributeRule& rule : row.AttributeRules) CheckAttributeRule(element, row, rule);
    for (const TH5ValueRule& rule : row.ValueRules) {
      const int32_t i = element.IndexOfAttribute(rule.Attribute);
      if (i < 0 || !Holds(rule.When, element, row)) continue;
      const THAttribute& attribute = *element.Attribute(i);
      if (!FormatFits(rule.Kind, attribute.Value))
        Report(errors_, CheckerMsg::InvalidAttributeValue,
               {kHtml5Label, element.Name, attribute.Name, attribute.Value}, attribute.ValuePos,
               attribute.ValueLen, &element);
    }
    for (const TH5TextRule& rule : row.TextRules)
      if (Holds(rule.When, element, row)) CheckTextFormat(element, rule.Kind);
    for (const TH5OrderRule& rule : row.OrderRules) CheckOrder(element, rule);
  }

  void CheckAttributeRule(const THElement& element, const TH5Element& row, const TH5AttributeRule& rule) {
    if (rule.Rule == TH5AttributeRule::TRule::Needs) {
      if (!Holds(rule.When, element, row)) return;
      for (const std::string& name : rule.Attributes)
        if (!element.HasAttribute(name))
          Report(errors_, CheckerMsg::RequiredAttributeMissing, {kHtml5Label, element.Name, name},
                 element.StartTagPos, element.StartTagLen, &element);
      return;
    }
    for (const std::string& name : rule.Attributes) {
      const int32_t i = element.IndexOfAttribute(name);
      if (i < 0 || Holds(rule.When, element, row)) continue;
      const THAttribute& attribute = *element.Attribute(i);
      Report(errors_, H5Msg::AttributeOnlyWhen, {kHtml5Label, element.Name, name, Describe(rule.When)},
             attribute.NamePos, attribute.NameLen, &element);
    }
  }

  // The element's own text, when it is all text: an element child or a
  // character reference leaves the format to the reader.
  void CheckTextFormat(const THElement& element, TH5ValueKind kind) {
    std::string text;
    for (const THElement* child : element.Children) {
      if (child->Kind == nkElement) return;
      if (child->Kind == nkText || child->Kind == nkScript) text += child->NodeText();
    }
    // Raw text holds no references; elsewhere the format is read as written.
    if (text.find('&') != std::string::npos && element.Name != "script") return;
    if (FormatFits(kind, text)) return;
    const int32_t start = element.StartTagPos + element.StartTagLen;
    const int32_t length = element.EndTagPos > start ? element.EndTagPos - start : 0;
    Report(errors_, H5Msg::TextFormatInvalid, {kHtml5Label, element.Name, FormatCaption(kind)}, start,
           length, &element);
  }

  static std::string_view FormatCaption(TH5ValueKind kind) {
    switch (kind) {
      case TH5ValueKind::Datetime: return "日付や時刻";
      case TH5ValueKind::Json: return "JSON";
      case TH5ValueKind::ScriptComments: return "コメント";
      default: return "値";
    }
  }

  // An order term's number and how the message shows it; false when the term
  // has no number to compare (absent without default, or not a number, which
  // its own rule reports).
  static bool TermValue(const THElement& element, const TH5OrderTerm& term, double& number,
                        std::string& shown) {
    if (term.Attribute.empty()) {
      shown = term.Default;
      return ReadNumber(term.Default, number);
    }
    const int32_t i = element.IndexOfAttribute(term.Attribute);
    if (i >= 0) {
      shown = term.Attribute + "=" + element.AttributeValue(i);
      return ReadNumber(element.AttributeValue(i), number);
    }
    if (term.Default.empty()) return false;
    shown = term.Attribute + "=" + term.Default + "(省略時)";
    return ReadNumber(term.Default, number);
  }

  void CheckOrder(const THElement& element, const TH5OrderRule& rule) {
    double first = 0, second = 0;
    std::string firstShown, secondShown;
    if (!TermValue(element, rule.First, first, firstShown) ||
        !TermValue(element, rule.Second, second, secondShown))
      return;
    if (rule.Strict ? first < second : first <= second) return;
    Report(errors_, H5Msg::ValuesOutOfOrder,
           {kHtml5Label, element.Name, firstShown + (rule.Strict ? " < " : " <= ") + secondShown},
           element.StartTagPos, element.StartTagLen, &element);
  }

  // Ancestor rules read the marks the ancestors left; then the element adds
  // its own. A template's content may go anywhere: it stands for every ancestor.
  void CheckAncestors(const THElement& element, const TH5Element& row, TState& state) {
    for (const TH5AncestorRule& rule : row.AncestorRules) {
      if ((state.marks & rule.Mark) != 0) continue;
      if (!rule.Attribute.empty() && !element.HasAttribute(rule.Attribute)) continue;
      Report(errors_, H5Msg::RequiredAncestorMissing,
             {kHtml5Label, Shown(element.Name, rule.Attribute), Shown(rule.Ancestor, rule.AncestorAttribute)},
             element.StartTagPos, element.StartTagLen, &element);
    }
    if (element.NameId == 0 && element.Name == "template") state.marks = ~uint32_t{0};
    for (const TH5AncestorMark& mark : row.AncestorMarks)
      if (mark.Attribute.empty() || element.HasAttribute(mark.Attribute)) state.marks |= mark.Mark;
  }

  static std::string Shown(const std::string& name, const std::string& attribute) {
    return "<" + name + (attribute.empty() ? "" : " " + attribute) + ">";
  }

  // The rules that read an element's children as a whole.
  void CheckStructure(const THElement& element) {
    static const int32_t kTable = TElementNames::Id("table");
    static const int32_t kSelect = TElementNames::Id("select");
    static const int32_t kDl = TElementNames::Id("dl");
    if (element.NameId == kTable) CheckTableModel(element, errors_);
    else if (element.NameId == kSelect) CheckPlaceholderOption(element);
    else if (element.NameId == kDl) CheckDefinitionGroups(element);
    else if (element.NameId == 0 && element.Name == "ruby") CheckRubyParentheses(element);
  }

  // A dl holds groups of one or more dt then one or more dd, directly or
  // a group in each div.
  void CheckDefinitionGroups(const THElement& list) {
    CheckGroupSequence(list);
    for (const THElement* child : list.Children)
      if (child->Kind == nkElement && child->Name == "div") CheckGroupSequence(*child);
  }

  void CheckGroupSequence(const THElement& holder) {
    std::string_view last;
    for (const THElement* child : holder.Children) {
      if (child->Kind != nkElement || (child->Name != "dt" && child->Name != "dd")) continue;
      if (child->Name == "dd" && last.empty()) {
        Report(errors_, H5Msg::RequiredChildMissing, {kHtml5Label, holder.Name, "dt"}, child->StartTagPos,
               child->StartTagLen, child);
        return;
      }
      last = child->Name;
    }
    if (last == "dt")
      Report(errors_, H5Msg::RequiredChildMissing, {kHtml5Label, holder.Name, "dd"}, holder.StartTagPos,
             holder.StartTagLen, &holder);
  }

  // A required select shown as a drop-down list starts with an option of
  // empty value that asks for a choice.
  void CheckPlaceholderOption(const THElement& select) {
    if (!select.HasAttribute("required") || select.HasAttribute("multiple")) return;
    const int32_t size = select.IndexOfAttribute("size");
    if (size >= 0) {
      const std::string_view value = TrimBlanks(select.AttributeValue(size));
      uint64_t rows = 0;
      const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), rows);
      if (fault == std::errc::result_out_of_range || (fault == std::errc() && rows > 1)) return;
    }
    const THElement* first = FirstOption(select);
    if (first != nullptr && first->Parent == &select && IsPlaceholder(*first)) return;
    const THElement& at = first != nullptr ? *first : select;
    Report(errors_, H5Msg::PlaceholderOptionMissing, {kHtml5Label}, at.StartTagPos, at.StartTagLen, &at);
  }

  static const THElement* FirstOption(const THElement& select) {
    for (const THElement* child : select.Children) {
      if (child->Kind != nkElement) continue;
      if (child->Name == "option") return child;
      if (child->Name != "optgroup") continue;
      for (const THElement* option : child->Children)
        if (option->Kind == nkElement && option->Name == "option") return option;
    }
    return nullptr;
  }

  static bool IsPlaceholder(const THElement& option) {
    const int32_t value = option.IndexOfAttribute("value");
    if (value >= 0) return option.AttributeValue(value).empty();
    return std::ranges::none_of(option.Children, [](const THElement* child) {
      return child->Kind == nkElement ||
             (child->Kind == nkText && !std::ranges::all_of(child->NodeText(), IsBlank));
    });
  }

  // rp elements come in pairs around the rt elements they bracket:
  // rp, one or more rt, rp.
  void CheckRubyParentheses(const THElement& ruby) {
    std::vector<const THElement*> marks;
    for (const THElement* child : ruby.Children)
      if (child->Kind == nkElement && (child->Name == "rp" || child->Name == "rt")) marks.push_back(child);
    size_t i = 0;
    while (i < marks.size()) {
      if (marks[i]->Name == "rt") {
        ++i;
        continue;
      }
      // An rp that opens: rt elements, then the closing rp.
      size_t j = i + 1;
      while (j < marks.size() && marks[j]->Name == "rt") ++j;
      if (j == i + 1 || j == marks.size()) {
        Report(errors_, H5Msg::RequiredChildMissing, {kHtml5Label, "ruby", j == i + 1 ? "rt" : "rp"},
               ruby.StartTagPos, ruby.StartTagLen, &ruby);
        return;
      }
      i = j + 1;
    }
  }

  void CheckNeeds(const THElement& element, const TH5Element& row) {
    for (const THElement* child : element.Children)
      if (child->Kind == nkElement && child->Name == row.Needs) return;
    Report(errors_, H5Msg::RequiredChildMissing, {kHtml5Label, element.Name, row.Needs},
           element.StartTagPos, element.StartTagLen, &element);
  }

  THErrors& errors_;
  THCheckResults& results_;
  const TH5Definitions& definitions_;
  std::vector<TOpen> path_;  // the open elements above the node at hand, outermost first
  std::unordered_map<const THElement*, bool> captioned_;  // figures: whether one has a figcaption
  const THElement* title_ = nullptr;
};

}  // namespace

void CheckHtml5Elements(const THParser& parse, THErrors& errors, const YieldHook& keepAlive,
                        THCheckResults& results, const TH5Definitions& definitions) {
  TChecker checker(errors, results, definitions);
  TThrottledYield yieldNow(keepAlive);
  for (const THElement* node : parse.Nodes()) {
    yieldNow();
    checker.Check(*node);
  }
  checker.SetTitle();
}

}  // namespace tarvel
