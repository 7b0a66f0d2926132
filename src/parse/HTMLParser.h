// The tree builder: turns the tokens of one page into its element tree under
// a root supplied by the caller, recognises the document type from the first
// DOCTYPE, switches to XHTML rules when the page declares XHTML, infers
// omitted end tags, and reports every structural fault into the page's
// message list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defs/DataNode.h"
#include "parse/BlockMemory.h"
#include "parse/H5TreeBuilder.h"
#include "parse/HBaseParser.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"
#include "parse/ParseMessages.h"

namespace tarvel {

// Called at fixed points of long work (before tokens, before nodes checked)
// so that a window can repaint and notice a cancel request. Empty when
// nobody needs it.
using YieldHook = std::function<void()>;

// Calls a hook at every 256th of the points it is asked at: a large page
// still yields every few microseconds of work, and the points cost a
// countdown instead of a call through the hook each.
class TThrottledYield {
 public:
  explicit TThrottledYield(const YieldHook& hook) : hook_(hook), active_(static_cast<bool>(hook)) {}
  void operator()() {
    if (active_ && --left_ == 0) {
      left_ = kInterval;
      hook_();
    }
  }

 private:
  static constexpr uint32_t kInterval = 256;
  const YieldHook& hook_;
  const bool active_;
  uint32_t left_ = kInterval;
};

// Every node of a page in document order, as long a list as the page has
// tags and texts.
using TNodeOrder = std::vector<THElement*, TBlockAllocator<THElement*>>;

// Which end tags left out by the page the tree builder reports (3391).
struct THEndTagReport {
  bool Enabled = false;
  std::string Names;  // one a line, CR LF after each, in any case
};

struct THParserOptions {
  bool InferEndTags = true;      // close optional-end elements implicitly
  bool XhtmlMode = false;        // XHTML rules in force from the start
  bool FoldNames = true;         // store element and attribute names in lower case
  bool RawScriptStyle = true;    // the content of script and style is raw text
  bool DetectXhtml = true;       // switch to XHTML rules when the page declares XHTML
  bool FoldNamesInXhtml = true;  // the value FoldNames takes on that switch
  THEndTagReport EndTagReport;   // off unless the settings ask for it
  // A page with the HTML standard's "<!DOCTYPE html>" is parsed by that
  // standard's rules and labelled kHtml5Label; off, it is unknown HTML.
  bool Html5 = false;
  bool Strict = false;           // the rules of the DTDs the tables leave out, and SGML's and XML's
};

// The labels of the DOCTYPE declarations that the parsers of one run have
// recognised, for definitions that do not change meanwhile: the pages of a
// site share a few declarations, and recognising one tries the patterns of
// every document type in turn. Parsers on several threads may share one.
class THDocTypeLabels {
 public:
  // The label kept for the declaration `docType` (its blanks normalized).
  std::optional<std::string> Find(const std::string& docType) const;
  void Keep(const std::string& docType, const std::string& label);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> labels_;
};

enum THPrologState : int32_t {
  psNone = 0,     // nothing relevant seen yet
  psComment = 1,  // comments alone so far: a DOCTYPE may follow, an XML declaration not
  psXmlDecl = 2,  // an XML declaration opened the document (comments may follow it)
  psDocType = 3,  // a DOCTYPE was accepted
  psContent = 4,  // document content has started
};

class THParser {
 public:
  // `definitions` is the program's data tree, whose Checker\dfn holds the
  // document types. `root` and `errors` are not owned, nor
  // `docTypeLabels`, which, when given, keeps the labels of the run.
  THParser(SourceText text, THElement* root, const THParserOptions& options, THErrors& errors,
           const TDataNode& definitions, THDocTypeLabels* docTypeLabels = nullptr);

  // Builds the tree; `yield`, when set, runs once before each token.
  void Parse(const YieldHook& yield = {});

  // Every node created, in document order; the tree owns them.
  const TNodeOrder& Nodes() const { return nodes_; }
  THPrologState PrologState() const { return prologState_; }
  // Whether XHTML rules were in force at the end.
  bool XhtmlMode() const { return options_.XhtmlMode; }
  // The comment nodes of the tree, in document order.
  const std::vector<const THElement*>& Comments() const { return comments_; }
  bool StrictMode() const { return options_.Strict; }

  // The V of the recognised document type ("HTML 4.01 Strict", "Unknown
  // HTML", ...), "Nothing" without DOCTYPE, "?" when the DOCTYPE could not be
  // identified, "XHTML" after an XML declaration alone, or empty. The
  // validator replaces it by the key of a substitute type.
  std::string DocTypeLabel;

  // The label of the first document type whose recognition pattern is found
  // in `docType`, prefixed "Error:" when its strict pattern is not; "Unknown"
  // when none is found.
  std::string IdentifyDocType(std::string_view docType) const;

 private:
  enum TagPhase { tpNone, tpStartTag, tpAttrPending, tpEndTag };
  using Handler = void (THParser::*)();
  static const Handler kHandlers[kTokenKindCount];

  // Token handlers, one per token kind.
  void OnTagOpen();
  void OnTagName();
  void OnAttrName();
  void OnEquals();
  void OnAttrValue();
  void OnTagClose();
  void OnEmptyTagClose();
  void OnEndTagOpen();
  void OnEndTagName();
  void OnEndTagClose();
  void OnText();
  void OnRawText();
  void OnComment();
  void OnDocType();
  void OnXmlDecl();
  void OnProcInstr();
  void OnCData();
  void OnNothing() {}

  // The whole page by the HTML standard's rules; false, with nothing built,
  // for a page beyond the limits up to which they are followed.
  bool ParseHtml5(TSourceSpan docType, const YieldHook& yield);

  // The prolog.
  // Whether a DOCTYPE is still taken: neither one nor any content came yet.
  bool BeforeDocType() const {
    return prologState_ == psNone || prologState_ == psComment || prologState_ == psXmlDecl;
  }
  void AppendLeaf(THNodeKind kind);
  void AppendInvalid(ParseMsg code);
  void EnterXhtmlMode();
  void ReportDocTypeLabel(bool afterXmlDecl);
  // IdentifyDocType on a declaration whose blanks are normalized, by the
  // patterns alone.
  std::string MatchDocType(const std::string& docType) const;

  // Elements and attributes.
  void FoldName(ParseMsg caseMessage, const THElement* element, std::string& name);
  void NewAttribute();
  void FinishMinimizedAttribute();
  bool AddCurrentAttribute();
  bool InStartTag() const { return tagPhase_ == tpStartTag || tagPhase_ == tpAttrPending; }
  void CloseStartTag(int32_t closePos);
  bool ShouldReportOmission(std::string_view name) const;
  void CloseInferred(int32_t endPos);
  void CloseAtEndOfInput();
  void CloseMisplaced(int32_t endPos);

  // The open-element stack; its bottom entry is the root.
  THElement* Top() const { return stack_.back().element; }
  void Push(THElement* element, int32_t nameId);
  void Pop();
  // The stack position of the topmost open element named `name`, 0 (the
  // root's) when none is open.
  size_t TopmostOpen(std::string_view name) const;
  // The id NameId gave `name` on this page; 0 for a name not seen.
  size_t KnownNameId(std::string_view name) const;
  // The name's TElementNames id, or one past them given on the page to
  // another name.
  int32_t NameId(std::string_view name);

  SourceText text_;
  THElement* root_;
  THParserOptions options_;
  THErrors& errors_;
  const TDataNode& definitions_;
  THDocTypeLabels* docTypeLabels_;
  THBaseParser tokenizer_;
  bool reportOmissions_ = false;
  std::string reportList_;  // a name set

  THPrologState prologState_ = psNone;
  TNodeOrder nodes_;

  THTokenKind kind_ = mtEnd;
  std::vector<const THElement*> comments_;
  int32_t tokenPos_ = 0;
  int32_t tokenLen_ = 0;
  std::string_view tokenText_;
  THElement* current_ = nullptr;
  std::unique_ptr<THAttribute> attribute_;  // the attribute being built
  int32_t tagStart_ = 0;
  TagPhase tagPhase_ = tpNone;
  bool endTagUnmatched_ = false;
  std::string endTagName_;  // the name of the end tag being read

  struct OpenElement {
    THElement* element;
    int32_t nameId;
    // The stack position of the next open element below with the same name.
    uint32_t belowSameName;
  };
  std::vector<OpenElement, TBlockAllocator<OpenElement>> stack_;
  // By name id, the stack position of the topmost open element so named (0
  // when none is): an end tag finds its element without walking a deep
  // stack.
  std::vector<uint32_t> topmostById_;
  // By name id, the element so named that was opened last, open or closed.
  std::vector<const THElement*> lastOpenedById_;
  // Names outside the constant ones, with the ids given to them on this page;
  // keys view the names of the page's elements.
  std::unordered_map<std::string_view, int32_t> pageNameIds_;
};

}  // namespace tarvel
