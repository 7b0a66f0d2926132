// The HTML standard's elements and attributes as the HTML5 check reads them:
// read once from the table built into the program (data/html5-definitions.txt,
// whose head describes its rows) and never changed afterwards.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "parse/ElementNames.h"

namespace tarvel {

// A row of the table that cannot be read; the message names its line.
class E_TH5Definitions_BadRow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TH5ValueKind : uint8_t {
  Any,
  Url,          // a URL, possibly empty
  NonEmptyUrl,
  Urls,         // URLs separated by blanks
  Srcset,       // image candidates: a URL and an optional descriptor each, comma-separated
  Bool,         // empty or the attribute's own name
  Int,          // a non-negative integer
  SignedInt,
  Number,       // a floating-point number
  Id,           // non-empty, without blanks
  Keywords,     // one of Keywords, ignoring ASCII case
  Datetime,     // the time element's: a date, time, week, year, duration, ...
  DateOrTime,   // a date, or a date and time with its time zone (ins, del)
  CircleCoords, // area coordinates: three integers, the radius not negative
  RectCoords,   // four integers
  PolyCoords,   // six or more integers, an even count
  Json,
  ScriptComments,  // blanks and comments only: what a script with src may hold
};

// The value kind a table word names (the "attrs=" types and the words of
// value and text rows); raises E_TH5Definitions_BadRow on an unknown one.
TH5ValueKind ValueKindNamed(std::string_view word);

struct TH5Attribute {
  std::string Name;
  TH5ValueKind Kind = TH5ValueKind::Any;
  std::vector<std::string> Keywords;
  bool Required = false;

  // Whether its value names resources that the link check follows.
  bool IsLink() const {
    return Kind == TH5ValueKind::Url || Kind == TH5ValueKind::NonEmptyUrl ||
           Kind == TH5ValueKind::Urls || Kind == TH5ValueKind::Srcset;
  }
};

// A content category of an element, held always or only under a condition on
// one of its attributes.
struct TH5Category {
  std::string Name;
  std::string Attribute;  // empty: always
  std::string Unless;     // with Attribute: held unless the attribute has this value
  bool HasUnless = false;
};

// One alternative of a condition on an element: the condition holds when
// any of its alternatives does.
struct TH5Condition {
  enum class TTest : uint8_t {
    Present,     // NAME
    Absent,      // !NAME
    ValueIn,     // NAME=V1|V2, ASCII case ignored
    ValueNotIn,  // NAME!=V1|V2
    ParentIn,    // parent=E1|E2
  };
  TTest Test = TTest::Present;
  std::string Attribute;
  std::vector<std::string> Values;
};
using TH5When = std::vector<TH5Condition>;

// Attributes that an element may have, or must have, only when a condition holds.
struct TH5AttributeRule {
  enum class TRule : uint8_t { Only, Needs };
  TRule Rule = TRule::Only;
  std::vector<std::string> Attributes;
  TH5When When;
};

// An attribute's value of a given kind when a condition holds (area coords by shape).
struct TH5ValueRule {
  std::string Attribute;
  TH5ValueKind Kind = TH5ValueKind::Any;
  TH5When When;
};

// The element's text, when a condition holds, of a given kind.
struct TH5TextRule {
  TH5ValueKind Kind = TH5ValueKind::Any;
  TH5When When;
};

// A term of an order row: an attribute, with the number it stands for when
// absent, or a number.
struct TH5OrderTerm {
  std::string Attribute;  // empty: the number alone
  std::string Default;    // the number as written; empty: none
};

// Two numbers in order: First <= Second, or First < Second when Strict.
struct TH5OrderRule {
  TH5OrderTerm First;
  TH5OrderTerm Second;
  bool Strict = false;
};

// The element, when it has Attribute (any when empty), must have an ancestor
// holding the mark Mark.
struct TH5AncestorRule {
  std::string Attribute;
  uint32_t Mark = 0;  // a single bit
  std::string Ancestor;  // the ancestor's name and attribute, for the message
  std::string AncestorAttribute;
};

// An ancestor a rule asks for: an element name, with an attribute when not empty.
struct TH5AncestorMark {
  std::string Attribute;
  uint32_t Mark = 0;
};

enum class TH5Content : uint8_t {
  Listed,       // the children in Allowed (categories or names)
  Empty,        // void
  None,         // blanks only
  Text,         // text only
  Any,
  Transparent,  // what the parent may hold
};

struct TH5Element {
  std::string Name;
  std::vector<TH5Category> Categories;
  TH5Content Content = TH5Content::Listed;
  std::vector<std::string> Allowed;
  std::vector<std::string> Excluded;  // categories and names no descendant may have
  std::vector<std::string> Parents;
  std::string Needs;                  // a child it must have
  std::vector<TH5Attribute> Attributes;
  // The conditional rules of the rows after the element rows; most elements have none.
  std::vector<TH5AttributeRule> AttributeRules;
  std::vector<TH5ValueRule> ValueRules;
  std::vector<TH5TextRule> TextRules;
  std::vector<TH5OrderRule> OrderRules;
  std::vector<TH5AncestorRule> AncestorRules;
  std::vector<TH5AncestorMark> AncestorMarks;  // the ancestors of rules it can be
  TH5When EmptyWhen;  // holding no element when this holds (colgroup with span)
  // Missing value defaults: an absent attribute read as this value by conditions.
  std::vector<std::pair<std::string, std::string>> Defaults;

  const TH5Attribute* Attribute(std::string_view name) const;
  // The missing value default of the attribute; null when it has none.
  const std::string* Default(std::string_view name) const;
  // Whether Allowed lets in text: it holds flow or phrasing.
  bool AllowsText() const;
};

class TH5Definitions {
 public:
  // Reads the table's text; raises E_TH5Definitions_BadRow on a row it cannot read.
  explicit TH5Definitions(std::string_view text);

  const TH5Element* Element(std::string_view name) const;
  // The same for an element whose TElementNames id is `nameId` (0: none).
  const TH5Element* Element(std::string_view name, int32_t nameId) const {
    return nameId > 0 ? byNameId_[static_cast<size_t>(nameId)] : Element(name);
  }
  const TH5Attribute* GlobalAttribute(std::string_view name) const;
  // Whether the name begins with a prefix that takes any attribute so named.
  bool HasTakenPrefix(std::string_view name) const;
  // The replacement the standard names for an obsolete element or an
  // obsolete attribute of `element`; null when it is not obsolete.
  const std::string* ObsoleteElement(std::string_view name) const;
  const std::string* ObsoleteAttribute(std::string_view element, std::string_view name) const;

  // Every element row, by name.
  const auto& Elements() const { return elements_; }

 private:
  using TMap = std::unordered_map<std::string, std::string, TNameHash, std::equal_to<>>;
  void ReadRow(std::string_view row);
  void ReadConditionRow(std::string_view kind, const std::vector<std::string_view>& words);
  TH5Element& ElementOfRow(std::string_view name);
  uint32_t AncestorMark(std::string_view element, std::string_view attribute);

  std::unordered_map<std::string, TH5Element, TNameHash, std::equal_to<>> elements_;
  std::vector<const TH5Element*> byNameId_;  // the rows of the names with an id
  std::unordered_map<std::string, TH5Attribute, TNameHash, std::equal_to<>> global_;
  std::vector<std::string> prefixes_;
  TMap obsoleteElements_;
  TMap obsoleteAttributes_;  // keyed "element name", "*" standing for every element
  std::vector<std::pair<std::string, uint32_t>> marks_;  // "element attribute" and its bit
  std::unordered_set<std::string, TNameHash, std::equal_to<>> obsoleteAttributeNames_;
};

// The built-in table, read at the first call.
const TH5Definitions& Html5Definitions();

}  // namespace tarvel
