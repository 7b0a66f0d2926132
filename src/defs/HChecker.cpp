#include "defs/HChecker.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "defs/CheckerMessages.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// Elements whose name attribute names an anchor or a target. iframe stands
// twice; that changes nothing for a set.
constexpr std::string_view kNamedElements = "|a|applet|form|frame|iframe|iframe|img|map|";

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
  if (!RegexMatches("^(http://|https://)", false, value) &&
      RegexMatches("^[A-Za-z0-9_]+:", false, value))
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

// What the checks read of one element's table, its sets in NameSetContains
// form. Read once per name and page: read anew for every element, the data
// tree's path lookups made up about half of a check's time.
struct TElementRule {
  bool defined = false;
  std::string content;
  std::string excluded;  // empty when nothing is excluded
  std::optional<std::string> inclusion;
  const TDataNode* attlist = nullptr;
  std::unordered_map<std::string, TAttributeRule> attributes;  // filled as met
};

class TElementChecker {
 public:
  TElementChecker(const THParser& parse, THErrors& errors, const TDataNode& docType,
                  const TDataNode& datatypes, THCheckResults& results)
      : errors_(errors),
        results_(results),
        elements_(docType.FindNode("Elements")),
        datatypes_(datatypes),
        label_(parse.DocTypeLabel),
        xhtml_(parse.XhtmlMode()) {}

  void Check(const THElement& element) {
    TElementRule& rule = Rule(element.Name);
    if (!rule.defined) {
      Report(errors_, CheckerMsg::UndefinedElement, {label_, element.Name}, element.NamePos(),
             element.NameLength(), &element);
      return;
    }
    if (element.Name == "title") title_ = &element;
    if (xhtml_) CheckTagForm(element, rule.content);
    if (!rule.excluded.empty()) CheckExclusions(element, rule.excluded);
    CheckChildren(element, rule.content);
    for (const auto& attribute : element.Attributes) CheckAttribute(element, rule, *attribute);
  }

  // Only the last title element counts; reading the content of each one
  // would cost the square of the page when titles are nested.
  void SetTitle() const {
    if (title_ != nullptr) results_.Title = NormalizeBlanks(std::string(title_->ContentText()));
  }

 private:
  // References stay valid while further rules are added.
  TElementRule& Rule(const std::string& name) {
    auto [found, isNew] = rules_.try_emplace(name);
    TElementRule& rule = found->second;
    if (!isNew) return rule;
    const TDataNode* definition = elements_ == nullptr ? nullptr : elements_->FindNode(name);
    if (definition == nullptr) return rule;
    rule.defined = true;
    rule.content = AsNameSet(definition->ReadValue("contents\\C"));
    rule.excluded = AsNameSet(definition->ReadValue("contents\\-"));
    if (const TDataNode* inclusion = definition->FindNode("contents\\+"))
      rule.inclusion = AsNameSet(inclusion->Value);
    rule.attlist = definition->FindNode("attlist");
    return rule;
  }

  const TAttributeRule& AttributeRule(TElementRule& element, const std::string& name) {
    auto [found, isNew] = element.attributes.try_emplace(name);
    TAttributeRule& rule = found->second;
    if (!isNew || element.attlist == nullptr) return rule;
    const TDataNode* definition = element.attlist->FindNode(name);
    if (definition == nullptr) return rule;
    rule.defined = true;
    const std::string type = definition->ReadValue("type");
    rule.uri = type == "%URI;";
    rule.enumeration = IsEnumeration(type);
    if (rule.enumeration) {
      rule.pattern = "^" + type + "$";
    } else if (!rule.uri) {
      if (const TDataNode* reg = datatypes_.FindNode(type + "\\Reg")) rule.pattern = reg->Value;
      rule.ignoreCaseInXhtml = datatypes_.ReadBool(type + "\\igCase");
    }
    return rule;
  }

  // IsEmpty in XHTML: the name is an empty element's, or the tag ended "/>".
  // The content "empty" is no set, so it stands unchanged in the rule.
  void CheckTagForm(const THElement& element, std::string_view content) {
    if (!element.IsEmpty) return;
    if (content != "empty")
      Report(errors_, CheckerMsg::XhtmlNonEmptyTagForm, {}, element.StartTagPos,
             element.StartTagLen, &element);
    else if (element.EndTagLen > 0)
      Report(errors_, CheckerMsg::XhtmlEmptyTagForm, {}, element.EndTagPos, element.EndTagLen,
             &element);
  }

  // Nested excluding elements each walk their subtree; once the message list
  // is full the walks could only find messages that would be dropped.
  void CheckExclusions(const THElement& element, const std::string& excluded) {
    if (errors_.IsFull()) return;
    std::vector<THElement*> offenders;
    element.CollectDescendants(excluded, offenders);
    for (const THElement* offender : offenders)
      Report(errors_, CheckerMsg::ExcludedDescendant, {label_, element.Name, offender->Name},
             offender->StartTagPos, offender->StartTagLen, &element);
  }

  // Undefined children were reported on their own and are skipped here.
  void CheckChildren(const THElement& parent, const std::string& allowed) {
    for (const auto& child : parent.Children) {
      if (child->Kind == nkText) {
        if (allowed.find("#pcdata") == std::string::npos)
          Report(errors_, CheckerMsg::TextNotAllowed, {label_, parent.Name}, child->TextPos,
                 child->TextLen, child.get());
        continue;
      }
      if (child->Kind != nkElement) continue;
      const TElementRule& rule = Rule(child->Name);
      if (!rule.defined || NameSetContains(allowed, child->Name)) continue;
      if (!rule.inclusion)
        Report(errors_, CheckerMsg::ChildNotAllowed, {label_, parent.Name, child->Name},
               child->StartTagPos, child->StartTagLen, child.get());
      else if (!SelfOrAncestorIn(&parent, *rule.inclusion))
        Report(errors_, CheckerMsg::NotAllowedHere, {label_, child->Name}, child->StartTagPos,
               child->StartTagLen, child.get());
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

  void CheckAttribute(const THElement& element, TElementRule& elementRule,
                      const THAttribute& attribute) {
    const TAttributeRule& rule = AttributeRule(elementRule, attribute.Name);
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
    } else {
      // Minimized in HTML, and the type is not an enumeration.
      Report(errors_, CheckerMsg::AttributeValueRequired, {label_, element.Name, attribute.Name},
             attribute.ValuePos, attribute.ValueLen, &element);
    }
  }

  THErrors& errors_;
  THCheckResults& results_;
  const TDataNode* elements_;
  const TDataNode& datatypes_;
  const std::string& label_;
  const bool xhtml_;
  const THElement* title_ = nullptr;
  std::unordered_map<std::string, TElementRule> rules_;
  // Per inclusion set, the answers of SelfOrAncestorIn found so far.
  std::unordered_map<std::string, std::unordered_map<const THElement*, bool>> inclusionAnswers_;
};

}  // namespace

void CheckDocument(THParser& parse, THErrors& errors, const TDataNode& checker,
                   const YieldHook& keepAlive, THCheckResults& results) {
  if (parse.PrologState() != psContent) {
    Report(errors, CheckerMsg::NotHtml, {}, 0, 0, nullptr);
    return;
  }
  results.Checked = false;
  const TDataNode* docType = ChooseDocType(parse, errors, checker);
  results.IdNames.clear();
  results.Anchors.clear();
  results.Links.clear();
  CheckIdNames(parse, errors, keepAlive, results);
  if (docType == nullptr) {
    CollectPlainLinks(parse, keepAlive, results);
  } else {
    const TDataNode noDatatypes("Common");
    const TDataNode* datatypes = checker.FindNode("datatype\\Common");
    CheckElements(parse, errors, *docType, keepAlive, datatypes ? *datatypes : noDatatypes,
                  results);
  }
  results.Checked = true;
}

void CheckIdNames(const THParser& parse, THErrors& errors, const YieldHook& keepAlive,
                  THCheckResults& results) {
  TIdNameRegister values(errors, results);
  for (const THElement* node : parse.Nodes()) {
    if (keepAlive) keepAlive();
    if (node->Kind != nkElement) continue;
    const std::string id = node->AttributeValueByName("id");
    const std::string name = NameSetContains(kNamedElements, node->Name)
                                 ? node->AttributeValueByName("name")
                                 : std::string();
    if (!id.empty() && !name.empty()) {
      if (id == name)
        values.Add(id, *node, "id", true);
      else
        Report(errors, CheckerMsg::IdNameMismatch, {}, node->StartTagPos, node->StartTagLen, node);
    } else if (!id.empty()) {
      values.Add(id, *node, "id", true);
    } else if (!name.empty()) {
      // XHTML links to a fragment by id only.
      values.Add(name, *node, "name", node->Name == "a" && !parse.XhtmlMode());
    }
  }
}

void CheckElements(const THParser& parse, THErrors& errors, const TDataNode& docType,
                   const YieldHook& keepAlive, const TDataNode& datatypes,
                   THCheckResults& results) {
  TElementChecker checker(parse, errors, docType, datatypes, results);
  for (const THElement* node : parse.Nodes()) {
    if (keepAlive) keepAlive();
    if (node->Kind == nkElement) checker.Check(*node);
  }
  checker.SetTitle();
}

void CollectPlainLinks(const THParser& parse, const YieldHook& keepAlive, THCheckResults& results) {
  for (const THElement* node : parse.Nodes()) {
    if (keepAlive) keepAlive();
    if (node->Kind != nkElement) continue;
    const std::string_view linkAttribute = node->Name == "a"      ? "href"
                                           : node->Name == "img"  ? "src"
                                           : node->Name == "body" ? "background"
                                                                  : "";
    if (linkAttribute.empty()) continue;
    const int32_t i = node->IndexOfAttribute(linkAttribute);
    if (i >= 0) results.Links.push_back({node->AttributeValue(i), node->Attribute(i)});
  }
}

}  // namespace tarvel
