// The HTML standard's elements and attributes as the HTML5 check reads them:
// read once from the table built into the program (data/html5-definitions.txt,
// whose head describes its rows) and never changed afterwards.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
};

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

  const TH5Attribute* Attribute(std::string_view name) const;
  // Whether Allowed lets in text: it holds flow or phrasing.
  bool AllowsText() const;
};

class TH5Definitions {
 public:
  // Reads the table's text; raises E_TH5Definitions_BadRow on a row it cannot read.
  explicit TH5Definitions(std::string_view text);

  const TH5Element* Element(std::string_view name) const;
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

  std::unordered_map<std::string, TH5Element, TNameHash, std::equal_to<>> elements_;
  std::unordered_map<std::string, TH5Attribute, TNameHash, std::equal_to<>> global_;
  std::vector<std::string> prefixes_;
  TMap obsoleteElements_;
  TMap obsoleteAttributes_;  // keyed "element name", "*" standing for every element
};

// The built-in table, read at the first call.
const TH5Definitions& Html5Definitions();

}  // namespace tarvel
