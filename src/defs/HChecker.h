// The document validator: checks one parsed page against the checker
// definitions and collects what the page's file record needs afterwards (the
// title, the anchors, every id and name value, the links). Every finding
// becomes a message in the page's THErrors list.
//
// The lists keep document order and hold pointers into the page's element
// tree, which must outlive them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/DataNode.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"
#include "parse/HTMLParser.h"

namespace tarvel {

// An id or name value, or an anchor, with the element that carries it.
struct THNamedElement {
  std::string Value;
  const THElement* Element;
};

// A link value with the attribute it was written in.
struct THLink {
  std::string Value;
  const THAttribute* Attribute;
};

// What one validation yields besides its messages.
struct THCheckResults {
  bool Checked = false;
  // Left as it was when the page is checked without definitions or has no
  // defined title element.
  std::string Title;
  std::vector<THLink> Links;
  std::vector<THNamedElement> IdNames;
  std::vector<THNamedElement> Anchors;
};

// The tables of one document type in the form the checks read them.
class THDocTypeRules;

// The rules of the document types a run meets, each read from the
// definitions once and then shared by every page and thread of the run:
// read anew for each page, the tables cost about as much as the check. The
// DOCTYPE declarations met are kept with their labels likewise. The
// definitions must stay as they are while the book is in use.
class THRuleBook {
 public:
  THRuleBook();
  ~THRuleBook();
  THRuleBook(const THRuleBook&) = delete;
  THRuleBook& operator=(const THRuleBook&) = delete;

  // The rules of `docType` (a child of Checker\dfn) with the datatypes of
  // the same definitions, read whole at the first request. Thread-safe:
  // threads that ask for the same type wait for one reading, threads that
  // ask for different ones read them at the same time.
  THDocTypeRules& For(const TDataNode& docType, const TDataNode& datatypes);
  // The DOCTYPE declarations recognised in the run.
  THDocTypeLabels& DocTypeLabels() { return docTypeLabels_; }

 private:
  struct TEntry {
    std::once_flag read;
    std::unique_ptr<THDocTypeRules> rules;
  };
  // The mutex guards the map, not its entries, which the map never moves.
  std::mutex mutex_;
  std::unordered_map<const TDataNode*, TEntry> types_;
  THDocTypeLabels docTypeLabels_;
};

// `checker` is the node Checker of the definitions tree. A page whose parse
// never reached content gets message 911 and changes nothing else. Otherwise
// the definitions are chosen from the document-type label (which becomes the
// key of a substitute type when one is used), the three lists are cleared and
// refilled, and Checked is set at the end. `keepAlive`, when set, runs once
// per node in each pass over the page. Without `book` the tables are read
// for this page alone, as far as it needs them.
void CheckDocument(THParser& parse, THErrors& errors, const TDataNode& checker,
                   const YieldHook& keepAlive, THCheckResults& results,
                   THRuleBook* book = nullptr);

// Reports elements whose id and name differ (2642) and every occurrence of a
// value carried more than once (2641); appends each value's first occurrence
// to IdNames, and to Anchors when it can be linked to. Values already in
// IdNames count as registered.
void CheckIdNames(const THParser& parse, THErrors& errors, const YieldHook& keepAlive,
                  THCheckResults& results);

// Checks every element against the tables of `docType` (a child of
// Checker\dfn): defined names, XHTML tag forms, exclusions, allowed children
// and text, defined attributes and their values. `datatypes` is
// Checker\datatype\Common. Appends the value of every %URI; attribute to Links
// and sets Title from the last title element.
void CheckElements(const THParser& parse, THErrors& errors, const TDataNode& docType,
                   const YieldHook& keepAlive, const TDataNode& datatypes, THCheckResults& results,
                   THRuleBook* book = nullptr);

// Without definitions: appends the href of a and base, the src of img and
// the background of body to Links.
void CollectPlainLinks(const THParser& parse, const YieldHook& keepAlive, THCheckResults& results);

}  // namespace tarvel
