#include "defs/H5Checker.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/CheckerMessages.h"
#include "defs/H5Messages.h"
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
  }
  return true;
}

bool Contains(const std::vector<std::string>& words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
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
  };

  const TState* StateOf(const THElement* element) const {
    const auto found = states_.find(element);
    return found == states_.end() ? nullptr : &found->second;
  }

  void CheckElement(const THElement& element) {
    const TState* parent = StateOf(element.Parent);
    TState state;
    if (parent != nullptr && (parent->foreign || IsForeignRoot(*element.Parent))) {
      state.foreign = true;
      CheckUnknownAttributes(element);
      states_.emplace(&element, std::move(state));
      return;
    }
    state.row = definitions_.Element(element.Name);
    if (state.row == nullptr) ReportUnknown(element);
    if (parent != nullptr) state.excluding = parent->excluding;
    if (state.row != nullptr) {
      CheckPlace(element, *state.row);
      CheckAttributes(element, *state.row);
      if (!state.row->Needs.empty()) CheckNeeds(element, *state.row);
      if (element.Name == "title" && title_ == nullptr) title_ = &element;
    } else {
      CheckUnknownAttributes(element);
    }
    // An element with a parents rule is judged by that rule alone.
    if (parent != nullptr && (state.row == nullptr || state.row->Parents.empty()))
      CheckAsChild(element, state.row, *parent);
    CheckExclusions(element, state);
    ModelOf(element, state, parent);
    if (state.row != nullptr && !state.row->Excluded.empty()) AddExcluding(element, state);
    states_.emplace(&element, std::move(state));
  }

  static bool IsForeignRoot(const THElement& element) {
    return element.Name == "svg" || element.Name == "math";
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
    const TH5Element& model = *parent->modelRow;
    if (model.Content == TH5Content::Any || model.Content == TH5Content::Text || model.AllowsText())
      return;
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
      return;
    }
    state.model = &element;
    state.modelRow = state.row;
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

  void CheckNeeds(const THElement& element, const TH5Element& row) {
    for (const THElement* child : element.Children)
      if (child->Kind == nkElement && child->Name == row.Needs) return;
    Report(errors_, H5Msg::RequiredChildMissing, {kHtml5Label, element.Name, row.Needs},
           element.StartTagPos, element.StartTagLen, &element);
  }

  THErrors& errors_;
  THCheckResults& results_;
  const TH5Definitions& definitions_;
  std::unordered_map<const THElement*, TState> states_;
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
