#include "defs/HChecker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "defs/CheckerMessages.h"
#include "defs/ContentModel.h"
#include "defs/H5Checker.h"
#include "defs/StrictChecks.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// Elements whose name attribute names an anchor or a target. iframe stands
// twice; that changes nothing for a set.
constexpr std::string_view kNamedElements = "|a|applet|form|frame|iframe|iframe|img|map|";

const std::string& NoValue() {
  static const std::string none;
  return none;
}

// The value of the attribute so named; empty when there is none.
const std::string& ValueOf(const THElement& element, std::string_view name) {
  const int32_t i = element.IndexOfAttribute(name);
  return i < 0 ? NoValue() : element.AttributeValue(i);
}

// A set of the definitions, "(a|b)", in the form NameSetContains reads: "|a|b|".
// Values that are not sets ("empty", "#pcdata") come back unchanged and so
// contain no name.
std::string AsNameSet(std::string set) {
  std::replace(set.begin(), set.end(), '(', '|');
  std::replace(set.begin(), set.end(), ')', '|');
  return set;
}

bool IsUriCharacter(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return std::string_view("!$%&'()*+,-./:;=?@_~").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// Whether a %URI; value holds a byte that a URI cannot hold before its
// fragment. A value with a scheme other than http: and https: is left alone:
// mailto:, javascript: and the like have rules of their own. The scheme test
// respects case, so "HTTP://" counts as such another scheme.
bool HasNonUriCharacter(std::string_view value) {
  if (!value.starts_with("http://") && !value.starts_with("https://") && StartsWithScheme(value))
    return false;
  const std::string_view beforeFragment = value.substr(0, value.find('#'));
  return std::any_of(beforeFragment.begin(), beforeFragment.end(),
                     [](char c) { return !IsUriCharacter(static_cast<unsigned char>(c)); });
}

// An attribute type such as "(ltr|rtl)", as opposed to a keyword or an entity.
bool IsEnumeration(std::string_view type) {
  return type.starts_with('(') && type.find(')', 2) != std::string_view::npos;
}

// --- Choosing the definitions -------------------------------------------------

// The type node the page is checked with, or nullptr; reports the choice
// (3151, 3152) and puts the key of a substitute type into the label.
const TDataNode* ChooseDocType(THParser& parse, THErrors& errors, const TDataNode& checker) {
  const TDataNode* dfn = checker.FindNode("dfn");
  if (parse.DocTypeLabel == "Nothing") {
    const std::string alt = checker.ReadValue("dfn\\Nothing\\alt");
    const TDataNode* substitute = alt.empty() || dfn == nullptr ? nullptr : dfn->FindNode(alt);
    if (substitute == nullptr) {
      Report(errors, CheckerMsg::CheckSkipped, {}, 0, 0, nullptr);
      return nullptr;
    }
    Report(errors, CheckerMsg::CheckedAs, {substitute->ReadValue("V")}, 0, 0, nullptr);
    parse.DocTypeLabel = alt;
    return substitute;
  }

  // Every entry is compared, with the label as it stands at that point: after
  // a substitution it is a key, which no display name equals.
  const TDataNode* chosen = nullptr;
  for (int32_t i = 0; dfn != nullptr && i < dfn->Count(); ++i) {
    const TDataNode& entry = *dfn->Items(i);
    if (entry.ReadValue("V") != parse.DocTypeLabel) continue;
    chosen = &entry;
    if (entry.ReadBool("support")) continue;
    const std::string alt = entry.ReadValue("alt");
    const TDataNode* substitute = alt.empty() ? nullptr : dfn->FindNode(alt);
    if (substitute == nullptr) {
      Report(errors, CheckerMsg::UnsupportedSkipped, {}, 0, 0, nullptr);
      chosen = nullptr;
      continue;
    }
    Report(errors, CheckerMsg::CheckedWithSubstitute, {substitute->ReadValue("V")}, 0, 0, nullptr);
    parse.DocTypeLabel = alt;
    chosen = substitute;
  }
  return chosen;
}

// --- id and name values ---------------------------------------------------------

// The values registered so far, each with its first carrier, so that a
// duplicate is found in constant time however many values the page holds.
class TIdNameRegister {
 public:
  TIdNameRegister(THErrors& errors, THCheckResults& results) : errors_(errors), results_(results) {
    for (const THNamedElement& entry : results.IdNames)
      firsts_.try_emplace(entry.Value, First{entry.Element, false});
  }

  // The value of `attributeName` ("id" or "name") of `element`.
  void Add(const std::string& value, const THElement& element, std::string_view attributeName,
           bool isAnchor) {
    auto [first, isNew] = firsts_.try_emplace(value, First{&element, false});
    if (isNew) {
      results_.IdNames.push_back({value, &element});
      if (isAnchor) results_.Anchors.push_back({value, &element});
      return;
    }
    ReportAt(value, element, attributeName);
    if (first->second.reported) return;
    // The first carrier is reported once, when its value is first repeated.
    first->second.reported = true;
    const THElement& carrier = *first->second.element;
    ReportAt(value, carrier, carrier.HasAttribute("id") ? "id" : "name");
  }

 private:
  struct First {
    const THElement* element;
    bool reported;
  };

  void ReportAt(const std::string& value, const THElement& element,
                std::string_view attributeName) {
    const THAttribute& attribute = *element.Attribute(element.IndexOfAttribute(attributeName));
    Report(errors_, CheckerMsg::DuplicateIdName, {value}, attribute.ValuePos, attribute.ValueLen,
           &element);
  }

  THErrors& errors_;
  THCheckResults& results_;
  std::unordered_map<std::string, First> firsts_;
};

// --- Elements against the tables --------------------------------------------------

// What the checks read of one attribute in one element's table.
struct TAttributeRule {
  bool defined = false;
  bool uri = false;          // type %URI;: a link, checked for its characters
  bool enumeration = false;  // its values are checked even when minimized
  // The pattern a value must match: the enumeration anchored at both ends or
  // the datatype's Reg; none for %URI; and for types without Reg (CDATA, ...).
  std::optional<std::string> pattern;
  bool ignoreCaseInXhtml = false;
};

// What the checks read of one element's table; its content is asked for
// every child, so that set is hashed.
struct TElementRule {
  bool defined = false;
  bool allowsText = false;    // the content holds #pcdata
  bool emptyContent = false;  // the content is "empty", which is no set
  TNameSet content{std::string_view()};
  std::optional<TNameSet> excluded;  // none when nothing is excluded
  std::optional<std::string> inclusion;
  const TDataNode* attlist = nullptr;
  std::vector<std::string> required;  // the #REQUIRED attributes, for the strict check
  // The XHTML DTD's own content set where the table's differs, for the
  // strict check.
  std::optional<TNameSet> strictContent;
  bool strictAllowsText = false;
  // Every value of the element's enumerated attributes: SGML reads a
  // minimized attribute as such a value (<table border> sets frame).
  std::optional<TNameSet> enumeratedValues;
  // The attributes the XHTML DTD declares beyond the table (id on head).
  std::optional<TNameSet> strictAttributes;
  // The model of element-only content, for the strict check.
  std::optional<TContentAutomaton> model;
  // Filled as met while the rules are not complete.
  mutable std::unordered_map<std::string, TAttributeRule, TNameHash, std::equal_to<>> attributes;
};

}  // namespace

// Rules are read as they are first asked for, or all at once by Complete;
// complete rules are never written again, so threads can share them.
class THDocTypeRules {
 public:
  THDocTypeRules(const TDataNode& docType, const TDataNode& datatypes)
      : elements_(docType.FindNode("Elements")), datatypes_(datatypes) {}

  // By the name id the tree builder gave the element, once complete.
  const TElementRule& Rule(const THElement& element) {
    if (complete_ && element.NameId > 0) {
      const TElementRule* rule = byId_[static_cast<size_t>(element.NameId)];
      return rule != nullptr ? *rule : Undefined();
    }
    return Rule(element.Name);
  }

  const TElementRule& Rule(const std::string& name) {
    if (auto found = rules_.find(name); found != rules_.end()) return found->second;
    const TDataNode* definition =
        complete_ || elements_ == nullptr ? nullptr : elements_->FindNode(name);
    if (definition == nullptr) return Undefined();
    return rules_.try_emplace(name, ReadElementRule(*definition)).first->second;
  }

  const TAttributeRule& AttributeRule(const TElementRule& element, const std::string& name) {
    auto& attributes = element.attributes;
    if (auto found = attributes.find(name); found != attributes.end()) return found->second;
    const TDataNode* definition =
        complete_ || element.attlist == nullptr ? nullptr : element.attlist->FindNode(name);
    if (definition == nullptr) return UndefinedAttribute();
    return attributes.try_emplace(name, ReadAttributeRule(*definition)).first->second;
  }

  // Reads every element and attribute; the first definition of a name
  // counts, as a lookup by name finds it.
  void Complete() {
    for (int32_t i = 0; elements_ != nullptr && i < elements_->Count(); ++i) {
      const TDataNode& definition = *elements_->Items(i);
      auto [entry, isNew] = rules_.try_emplace(definition.Name());
      if (isNew) entry->second = ReadElementRule(definition);
      TElementRule& rule = entry->second;
      for (int32_t j = 0; rule.attlist != nullptr && j < rule.attlist->Count(); ++j) {
        const TDataNode& attribute = *rule.attlist->Items(j);
        if (!rule.attributes.contains(attribute.Name()))
          rule.attributes.emplace(attribute.Name(), ReadAttributeRule(attribute));
      }
    }
    for (int32_t id = 1; id <= TElementNames::kCount; ++id) {
      const auto rule = rules_.find(TElementNames::Name(id));
      if (rule != rules_.end()) byId_[static_cast<size_t>(id)] = &rule->second;
    }
    complete_ = true;
  }

 private:
  static const TElementRule& Undefined() {
    static const TElementRule undefined;
    return undefined;
  }
  static const TAttributeRule& UndefinedAttribute() {
    static const TAttributeRule undefined;
    return undefined;
  }

  static TElementRule ReadElementRule(const TDataNode& definition) {
    TElementRule rule;
    rule.defined = true;
    const std::string content = definition.ReadValue("contents\\C");
    rule.allowsText = content.find("#pcdata") != std::string::npos;
    rule.emptyContent = content == "empty";
    rule.content = TNameSet(AsNameSet(content));
    if (const std::string excluded = AsNameSet(definition.ReadValue("contents\\-"));
        !excluded.empty())
      rule.excluded.emplace(excluded);
    if (const TDataNode* inclusion = definition.FindNode("contents\\+"))
      rule.inclusion = AsNameSet(inclusion->Value);
    if (const TDataNode* strict = definition.FindNode("contents\\X")) {
      rule.strictContent.emplace(AsNameSet(strict->Value));
      rule.strictAllowsText = strict->Value.find("#pcdata") != std::string::npos;
    }
    if (const TDataNode* names = definition.FindNode("contents\\A"))
      rule.strictAttributes.emplace(AsNameSet(names->Value));
    if (const TDataNode* values = definition.FindNode("contents\\E"))
      rule.enumeratedValues.emplace(AsNameSet(values->Value));
    if (const TDataNode* model = definition.FindNode("contents\\M"))
      rule.model.emplace(model->Value, definition.ReadValue("contents\\I"));
    rule.attlist = definition.FindNode("attlist");
    for (int32_t i = 0; rule.attlist != nullptr && i < rule.attlist->Count(); ++i) {
      const TDataNode& attribute = *rule.attlist->Items(i);
      if (attribute.ReadValue("value") == "#REQUIRED") rule.required.push_back(attribute.Name());
    }
    return rule;
  }

  TAttributeRule ReadAttributeRule(const TDataNode& definition) const {
    TAttributeRule rule;
    rule.defined = true;
    const std::string type = definition.ReadValue("type");
    rule.uri = type == "%URI;";
    rule.enumeration = IsEnumeration(type);
    if (rule.enumeration) {
      rule.pattern = "^" + type + "$";
    } else if (!rule.uri) {
      const TDatatypeRule& datatype = DatatypeRule(type);
      rule.pattern = datatype.pattern;
      rule.ignoreCaseInXhtml = datatype.ignoreCaseInXhtml;
    }
    return rule;
  }

  // What a datatype gives each attribute of its type, read once: a document
  // type has thousands of attributes and a few dozen types.
  struct TDatatypeRule {
    std::optional<std::string> pattern;  // its Reg
    bool ignoreCaseInXhtml = false;
  };
  const TDatatypeRule& DatatypeRule(const std::string& type) const {
    if (auto found = datatypeRules_.find(type); found != datatypeRules_.end()) return found->second;
    TDatatypeRule rule;
    if (const TDataNode* reg = datatypes_.FindNode(type + "\\Reg")) rule.pattern = reg->Value;
    rule.ignoreCaseInXhtml = datatypes_.ReadBool(type + "\\igCase");
    return datatypeRules_.emplace(type, std::move(rule)).first->second;
  }

  const TDataNode* elements_;
  const TDataNode& datatypes_;
  // Filled as attributes are read, which happens on one thread: by
  // Complete, or for one page's own rules.
  mutable std::unordered_map<std::string, TDatatypeRule, TNameHash, std::equal_to<>> datatypeRules_;
  bool complete_ = false;
  std::unordered_map<std::string, TElementRule, TNameHash, std::equal_to<>> rules_;
  // The complete rules of the known element names; null for names that
  // have none.
  std::array<const TElementRule*, TElementNames::kCount + 1> byId_{};
};

THRuleBook::THRuleBook() = default;
THRuleBook::~THRuleBook() = default;

THDocTypeRules& THRuleBook::For(const TDataNode& docType, const TDataNode& datatypes) {
  TEntry* entry = nullptr;
  {
    const std::lock_guard lock(mutex_);
    entry = &types_[&docType];
  }
  // A reading that throws leaves the flag unset, and the next request tries
  // again.
  std::call_once(entry->read, [entry, &docType, &datatypes] {
    auto rules = std::make_unique<THDocTypeRules>(docType, datatypes);
    rules->Complete();
    entry->rules = std::move(rules);
  });
  return *entry->rules;
}

namespace {

class TElementChecker {
 public:
  TElementChecker(const THParser& parse, THErrors& errors, THDocTypeRules& rules,
                  THCheckResults& results)
      : errors_(errors),
        results_(results),
        rules_(rules),
        label_(parse.DocTypeLabel),
        xhtml_(parse.XhtmlMode()),
        strict_(parse.StrictMode()) {}

  void Check(const THElement& element) {
    const TElementRule& rule = rules_.Rule(element);
    if (!rule.defined) {
      Report(errors_, CheckerMsg::UndefinedElement, {label_, element.Name}, element.NamePos(),
             element.NameLength(), &element);
      return;
    }
    if (element.Name == "title") title_ = &element;
    if (xhtml_) CheckTagForm(element, rule.emptyContent);
    if (rule.excluded) CheckExclusions(element, *rule.excluded);
    CheckChildren(element, rule);
    for (const THAttribute* attribute : element.Attributes)
      CheckAttribute(element, rule, *attribute);
    if (strict_) {
      if (rule.model) CheckContentModel(element, *rule.model);
      CheckRequiredAttributes(element, rule);
      if (!xhtml_) CheckNetTag(element, rule);
    }
  }

  // Only the last title element counts; reading the content of each one
  // would cost the square of the page when titles are nested.
  void SetTitle() const {
    if (title_ != nullptr) results_.Title = NormalizeBlanks(std::string(title_->ContentText()));
  }

 private:
  // IsEmpty in XHTML: the name is an empty element's, or the tag ended "/>".
  void CheckTagForm(const THElement& element, bool emptyContent) {
    if (!element.IsEmpty) return;
    // XML itself takes "<p />"; the strict check follows it.
    if (!emptyContent && !strict_)
      Report(errors_, CheckerMsg::XhtmlNonEmptyTagForm, {}, element.StartTagPos,
             element.StartTagLen, &element);
    else if (element.EndTagLen > 0)
      Report(errors_, CheckerMsg::XhtmlEmptyTagForm, {}, element.EndTagPos, element.EndTagLen,
             &element);
  }

  // Children the model does not name were checked against the content set
  // and are passed over; a run of children of an element whose start tag
  // may be left out (tr in a table) counts as that element once. The first
  // child out of order is reported, and a model left unfinished.
  void CheckContentModel(const THElement& element, const TContentAutomaton& model) {
    int32_t state = 0;
    std::string_view implied;
    for (const THElement* child : element.Children) {
      if (child->Kind != nkElement) continue;
      int32_t symbol = model.Symbol(child->Name);
      if (symbol < 0) {
        const std::string_view parent = model.Implied(child->Name);
        if (parent.empty() || parent == implied) continue;
        implied = parent;
        symbol = model.Symbol(parent);
      } else {
        implied = {};
      }
      state = model.Next(state, symbol);
      if (state < 0) {
        Report(errors_, CheckerMsg::ContentOutOfOrder, {label_, element.Name, child->Name},
               child->StartTagPos, child->StartTagLen, child);
        return;
      }
    }
    if (!model.Accepting(state))
      Report(errors_, CheckerMsg::ContentIncomplete, {label_, element.Name}, element.StartTagPos,
             element.StartTagLen, &element);
  }

  void CheckRequiredAttributes(const THElement& element, const TElementRule& rule) {
    for (const std::string& name : rule.required)
      if (!element.HasAttribute(name))
        Report(errors_, CheckerMsg::RequiredAttributeMissing, {label_, element.Name, name},
               element.NamePos(), element.NameLength(), &element);
  }

  // SGML reads "<br/>" as a tag closed by its "/" (a null end tag), and the
  // ">" as text of the parent; a non-empty element's content would begin
  // there. Either is an error where no text may stand.
  void CheckNetTag(const THElement& element, const TElementRule& rule) {
    const std::string& text = element.Text();
    const size_t slash = static_cast<size_t>(element.StartTagPos + element.StartTagLen) - 1;
    if (element.StartTagLen < 2 || slash + 1 >= text.size() || text[slash] != '/' ||
        text[slash + 1] != '>')
      return;
    const THElement* parent = element.Parent;
    const bool parentTakesText = parent != nullptr && parent->Kind == nkElement &&
                                 rules_.Rule(*parent).allowsText;
    if (rule.emptyContent && parentTakesText) return;
    Report(errors_, CheckerMsg::HtmlNetTag, {}, static_cast<int32_t>(slash), 2, &element);
  }

  // Nested excluding elements each walk their subtree; once the message list
  // is full the walks could only find messages that would be dropped.
  void CheckExclusions(const THElement& element, const TNameSet& excluded) {
    if (errors_.IsFull()) return;
    std::vector<THElement*> offenders;
    element.CollectDescendants(excluded, offenders);
    for (const THElement* offender : offenders)
      Report(errors_, CheckerMsg::ExcludedDescendant, {label_, element.Name, offender->Name},
             offender->StartTagPos, offender->StartTagLen, &element);
  }

  // Undefined children were reported on their own and are skipped here.
  void CheckChildren(const THElement& parent, const TElementRule& parentRule) {
    const bool ownSet = strict_ && parentRule.strictContent.has_value();
    const TNameSet& content = ownSet ? *parentRule.strictContent : parentRule.content;
    const bool allowsText = ownSet ? parentRule.strictAllowsText : parentRule.allowsText;
    for (const THElement* child : parent.Children) {
      if (child->Kind == nkText) {
        if (!allowsText)
          Report(errors_, CheckerMsg::TextNotAllowed, {label_, parent.Name}, child->TextPos,
                 child->TextLen, child);
        continue;
      }
      if (child->Kind != nkElement) continue;
      if (content.Contains(child->Name, child->NameId)) continue;
      const TElementRule& rule = rules_.Rule(*child);
      if (!rule.defined) continue;
      // A child of an element whose start tag was left out (title in html
      // stands in its head); the content model checks the order.
      if (strict_ && parentRule.model && !parentRule.model->Implied(child->Name).empty()) continue;
      if (!rule.inclusion)
        Report(errors_, CheckerMsg::ChildNotAllowed, {label_, parent.Name, child->Name},
               child->StartTagPos, child->StartTagLen, child);
      else if (!SelfOrAncestorIn(&parent, *rule.inclusion))
        Report(errors_, CheckerMsg::NotAllowedHere, {label_, child->Name}, child->StartTagPos,
               child->StartTagLen, child);
    }
  }

  // THElement::HasAncestorIn of a child of `node`, remembered per node: each
  // of a chain of nested ins elements would otherwise walk up to body on its
  // own, which costs the square of the nesting depth.
  bool SelfOrAncestorIn(const THElement* node, const std::string& set) {
    std::unordered_map<const THElement*, bool>& known = inclusionAnswers_[set];
    std::vector<const THElement*> walked;
    bool found = false;
    for (; node != nullptr && node->Kind != nkRoot; node = node->Parent) {
      if (auto answer = known.find(node); answer != known.end()) {
        found = answer->second;
        break;
      }
      walked.push_back(node);
      if (NameSetContains(set, node->Name)) {
        found = true;
        break;
      }
    }
    for (const THElement* step : walked) known.emplace(step, found);
    return found;
  }

  void CheckAttribute(const THElement& element, const TElementRule& elementRule,
                      const THAttribute& attribute) {
    const TAttributeRule& rule = rules_.AttributeRule(elementRule, attribute.Name);
    if (!rule.defined && strict_ && elementRule.strictAttributes &&
        elementRule.strictAttributes->Contains(attribute.Name))
      return;
    if (!rule.defined) {
      Report(errors_, CheckerMsg::UndefinedAttribute, {label_, element.Name, attribute.Name},
             attribute.NamePos, attribute.NameLen, &element);
    } else if (rule.uri) {
      results_.Links.push_back({attribute.Value, &attribute});
      if (HasNonUriCharacter(attribute.Value))
        Report(errors_, CheckerMsg::BadUriCharacter, {}, attribute.ValuePos, attribute.ValueLen,
               &element);
    } else if (rule.enumeration || xhtml_ || attribute.EqualsPos != 0) {
      if (rule.pattern &&
          !RegexMatches(*rule.pattern, !xhtml_ || rule.ignoreCaseInXhtml, attribute.Value))
        Report(errors_, CheckerMsg::InvalidAttributeValue,
               {label_, element.Name, attribute.Name, attribute.Value}, attribute.ValuePos,
               attribute.ValueLen, &element);
    } else if (!strict_ || !elementRule.enumeratedValues ||
               !elementRule.enumeratedValues->Contains(attribute.Name)) {
      // Minimized in HTML, and the type is not an enumeration; SGML reads
      // a value of another attribute's enumeration as that attribute.
      Report(errors_, CheckerMsg::AttributeValueRequired, {label_, element.Name, attribute.Name},
             attribute.ValuePos, attribute.ValueLen, &element);
    }
  }

  THErrors& errors_;
  THCheckResults& results_;
  THDocTypeRules& rules_;
  const std::string& label_;
  const bool xhtml_;
  const bool strict_;
  const THElement* title_ = nullptr;
  // Per inclusion set, the answers of SelfOrAncestorIn found so far.
  std::unordered_map<std::string, std::unordered_map<const THElement*, bool>> inclusionAnswers_;
};

}  // namespace

void CheckDocument(THParser& parse, THErrors& errors, const TDataNode& checker,
                   const YieldHook& keepAlive, THCheckResults& results, THRuleBook* book) {
  if (parse.PrologState() != psContent) {
    Report(errors, CheckerMsg::NotHtml, {}, 0, 0, nullptr);
    return;
  }
  results.Checked = false;
  const bool html5 = parse.DocTypeLabel == kHtml5Label;
  const TDataNode* docType = html5 ? nullptr : ChooseDocType(parse, errors, checker);
  results.IdNames.clear();
  results.Anchors.clear();
  results.Links.clear();
  CheckIdNames(parse, errors, keepAlive, results);
  // The strict rules are those of the DTDs, which an HTML5 page has none of.
  if (parse.StrictMode() && !html5) CheckStrictSyntax(parse, errors, checker, keepAlive);
  if (html5) {
    CheckHtml5Elements(parse, errors, keepAlive, results);
  } else if (docType == nullptr) {
    CollectPlainLinks(parse, keepAlive, results);
  } else {
    static const TDataNode noDatatypes("Common");
    const TDataNode* datatypes = checker.FindNode("datatype\\Common");
    CheckElements(parse, errors, *docType, keepAlive, datatypes ? *datatypes : noDatatypes,
                  results, book);
  }
  results.Checked = true;
}

void CheckIdNames(const THParser& parse, THErrors& errors, const YieldHook& keepAlive,
                  THCheckResults& results) {
  static const TNameSet kNamed(kNamedElements);
  TIdNameRegister values(errors, results);
  TThrottledYield yieldNow(keepAlive);
  for (const THElement* node : parse.Nodes()) {
    yieldNow();
    if (node->Kind != nkElement || node->Attributes.empty()) continue;
    const std::string& id = ValueOf(*node, "id");
    const std::string& name =
        kNamed.Contains(node->Name, node->NameId) ? ValueOf(*node, "name") : NoValue();
    if (!id.empty() && !name.empty()) {
      if (id == name)
        values.Add(id, *node, "id", true);
      else
        Report(errors, CheckerMsg::IdNameMismatch, {}, node->StartTagPos, node->StartTagLen, node);
    } else if (!id.empty()) {
      values.Add(id, *node, "id", true);
    } else if (!name.empty()) {
      // XHTML links to a fragment by id only; an image map is found by its
      // name (usemap="#name") in both.
      values.Add(name, *node, "name",
                 (node->Name == "a" && !parse.XhtmlMode()) || node->Name == "map");
    }
  }
}

void CheckElements(const THParser& parse, THErrors& errors, const TDataNode& docType,
                   const YieldHook& keepAlive, const TDataNode& datatypes, THCheckResults& results,
                   THRuleBook* book) {
  std::optional<THDocTypeRules> ownRules;
  THDocTypeRules& rules =
      book != nullptr ? book->For(docType, datatypes) : ownRules.emplace(docType, datatypes);
  TElementChecker checker(parse, errors, rules, results);
  TThrottledYield yieldNow(keepAlive);
  for (const THElement* node : parse.Nodes()) {
    yieldNow();
    if (node->Kind == nkElement) checker.Check(*node);
  }
  checker.SetTitle();
}

void CollectPlainLinks(const THParser& parse, const YieldHook& keepAlive, THCheckResults& results) {
  TThrottledYield yieldNow(keepAlive);
  for (const THElement* node : parse.Nodes()) {
    yieldNow();
    if (node->Kind != nkElement) continue;
    const std::string_view linkAttribute = node->Name == "a"      ? "href"
                                           : node->Name == "img"  ? "src"
                                           : node->Name == "body" ? "background"
                                           : node->Name == "base" ? "href"
                                                                  : "";
    if (linkAttribute.empty()) continue;
    const int32_t i = node->IndexOfAttribute(linkAttribute);
    if (i >= 0) results.Links.push_back({node->AttributeValue(i), node->Attribute(i)});
  }
}

}  // namespace tarvel
