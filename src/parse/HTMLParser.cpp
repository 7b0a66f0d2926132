#include "parse/HTMLParser.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "parse/H5FastTree.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr std::string_view kRawTextElements = "|script|style|";
constexpr std::string_view kEmptyElements =
    "|basefont|br|area|link|img|param|hr|input|col|isindex|base|meta|frame|";

#define TARVEL_INLINE_GROUP                                                              \
  "tt|i|b|u|s|strike|big|small|em|strong|dfn|code|samp|kbd|var|cite|abbr|acronym|a|img|" \
  "applet|object|font|basefont|br|script|map|q|sub|sup|span|bdo|iframe|input|select|"    \
  "textarea|label|button|"
#define TARVEL_BLOCK_GROUP                                                                  \
  "p|h1|h2|h3|h4|h5|h6|ul|ol|dir|menu|pre|dl|div|center|noscript|noframes|blockquote|form|" \
  "isindex|hr|table|fieldset|address|"

// Elements whose end tag may be omitted, each with the names that may follow
// inside it without closing it. Only an enclosing end tag or the end of input
// closes html, head or body: the builder infers no start tags, so one closed
// at a start tag would leave what follows without its parent.
struct OptionalEnd {
  std::string_view element;
  std::optional<std::string_view> keepsOpenFor;
};
constexpr OptionalEnd kOptionalEnds[] = {
    {"html", std::nullopt},
    {"head", std::nullopt},
    {"body", std::nullopt},
    {"p", "|" TARVEL_INLINE_GROUP "ins|del|"},
    {"dt", "|" TARVEL_INLINE_GROUP "ins|del|"},
    {"dd", "|" TARVEL_INLINE_GROUP TARVEL_BLOCK_GROUP "ins|del|"},
    {"li", "|" TARVEL_INLINE_GROUP TARVEL_BLOCK_GROUP "ins|del|"},
    {"tbody", "|tr|ins|del|"},
    {"thead", "|tr|ins|del|"},
    {"tfoot", "|tr|ins|del|"},
    {"tr", "|th|td|ins|del|"},
    {"th", "|" TARVEL_INLINE_GROUP TARVEL_BLOCK_GROUP "ins|del|"},
    {"td", "|" TARVEL_INLINE_GROUP TARVEL_BLOCK_GROUP "ins|del|"},
    {"colgroup", "|col|ins|del|"},
    {"option", "|ins|del|"},
};

#undef TARVEL_INLINE_GROUP
#undef TARVEL_BLOCK_GROUP

// The constant sets by element name id: a tag name is looked up once, and
// each set answers by an entry of a list. Every name in them is a known
// element name.
class TConstantNames {
 public:
  TConstantNames()
      : empty_(Register(kEmptyElements)),
        rawText_(Register(kRawTextElements)),
        optionalEnd_(kIds),
        keepOpenSetOf_(kIds, -1) {
    for (const OptionalEnd& entry : kOptionalEnds) {
      const auto id = static_cast<size_t>(KnownId(entry.element));
      optionalEnd_[id] = true;
      if (!entry.keepsOpenFor) continue;
      keepOpenSetOf_[id] = static_cast<int32_t>(keepsOpenFor_.size());
      keepsOpenFor_.push_back(Register(*entry.keepsOpenFor));
    }
  }

  static const TConstantNames& Get() {
    static const TConstantNames names;
    return names;
  }

  bool IsEmptyElement(int32_t id) const { return In(empty_, id); }
  bool IsRawTextElement(int32_t id) const { return In(rawText_, id); }
  bool IsOptionalEnd(int32_t id) const { return In(optionalEnd_, id); }
  // Whether a new element `newId` closes an open element `openId`, whose
  // end tag is then inferred.
  bool ClosedByStartTag(int32_t openId, int32_t newId) const {
    const int32_t set = KeepOpenSetOf(openId);
    return set >= 0 && !In(keepsOpenFor_[static_cast<size_t>(set)], newId);
  }

 private:
  static constexpr size_t kIds = TElementNames::kCount + 1;

  static int32_t KnownId(std::string_view name) {
    const int32_t id = TElementNames::Id(name);
    if (id == 0) throw std::logic_error("not an element name: " + std::string(name));
    return id;
  }
  // The set's flags by id.
  static std::vector<bool> Register(std::string_view set) {
    std::vector<bool> flags(kIds);
    for (size_t start = set.find('|'), bar; start != std::string_view::npos; start = bar) {
      bar = set.find('|', ++start);
      if (bar == std::string_view::npos) break;
      if (bar > start) flags[static_cast<size_t>(KnownId(set.substr(start, bar - start)))] = true;
    }
    return flags;
  }
  // Ids past the known names stand for names given on the page: in no set.
  static bool In(const std::vector<bool>& flags, int32_t id) {
    return static_cast<size_t>(id) < kIds && flags[static_cast<size_t>(id)];
  }
  int32_t KeepOpenSetOf(int32_t id) const {
    return static_cast<size_t>(id) < kIds ? keepOpenSetOf_[static_cast<size_t>(id)] : -1;
  }

  std::vector<bool> empty_;
  std::vector<bool> rawText_;
  std::vector<bool> optionalEnd_;
  std::vector<std::vector<bool>> keepsOpenFor_;  // by keep-open set
  std::vector<int32_t> keepOpenSetOf_;           // by id; -1 for none
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The report list as a name set: one name per line becomes "|a|b|". Names
// are lowered as the elements' names are, so "P" from the command line or
// the settings file reports <p>.
std::string ReportListSet(const std::string& lines) {
  std::string set = "|";
  for (size_t at = 0; at < lines.size();) {
    if (lines.compare(at, 2, "\r\n") == 0) {
      set += '|';
      at += 2;
    } else {
      set += LowerAscii(lines[at++]);
    }
  }
  return set + "|";
}

}  // namespace

// Which handler takes a token, by its kind.
const THParser::Handler THParser::kHandlers[kTokenKindCount] = {
    &THParser::OnNothing,        // mtEnd
    &THParser::OnTagOpen,        // mtTagOpen
    &THParser::OnTagName,        // mtTagName
    &THParser::OnAttrName,       // mtAttrName
    &THParser::OnEquals,         // mtEquals
    &THParser::OnAttrValue,      // mtAttrValue
    &THParser::OnTagClose,       // mtTagClose
    &THParser::OnEmptyTagClose,  // mtEmptyTagClose
    &THParser::OnEndTagOpen,     // mtEndTagOpen
    &THParser::OnEndTagName,     // mtEndTagName
    &THParser::OnEndTagClose,    // mtEndTagClose
    &THParser::OnText,           // mtText
    &THParser::OnRawText,        // mtRawText
    &THParser::OnComment,        // mtComment
    &THParser::OnDocType,        // mtDocType
    &THParser::OnXmlDecl,        // mtXmlDecl
    &THParser::OnProcInstr,      // mtProcInstr
    &THParser::OnCData,          // mtCData
    &THParser::OnNothing,        // mtTagError
    &THParser::OnNothing,        // mtSectionMark
};

THParser::THParser(SourceText text, THElement* root, const THParserOptions& options,
                   THErrors& errors, const TDataNode& definitions, THDocTypeLabels* docTypeLabels)
    : text_(text),
      root_(root),
      options_(options),
      errors_(errors),
      definitions_(definitions),
      docTypeLabels_(docTypeLabels),
      tokenizer_(std::move(text), errors) {
  reportOmissions_ = options.EndTagReport.Enabled;
  reportList_ = ReportListSet(options.EndTagReport.Names);
  tokenizer_.SgmlMarkedSections = options.Strict && !options.XhtmlMode;
}

void THParser::Parse(const YieldHook& yield) {
  if (options_.Html5) {
    if (const std::optional<TSourceSpan> docType = FindHtml5DocType(*text_)) {
      if (ParseHtml5(*docType, yield)) return;
      Report(errors_, ParseMsg::Html5TooComplex, docType->Pos, docType->Len);
    }
  }
  stack_.clear();
  topmostById_.assign(static_cast<size_t>(TElementNames::kCount) + 1, 0);
  lastOpenedById_.assign(topmostById_.size(), nullptr);
  pageNameIds_.clear();
  tagPhase_ = tpNone;
  endTagUnmatched_ = false;
  current_ = nullptr;
  prologState_ = psNone;
  tagStart_ = 0;
  stack_.push_back({root_, 0, 0});

  TThrottledYield yieldNow(yield);
  for (THTokenKind kind = tokenizer_.Next(); kind != mtEnd; kind = tokenizer_.Next()) {
    yieldNow();
    kind_ = kind;
    tokenPos_ = tokenizer_.TokenStart();
    tokenLen_ = tokenizer_.TokenLength();
    tokenText_ = tokenizer_.TokenView();
    const Handler handler = kHandlers[kind];
    (this->*handler)();
  }

  CloseAtEndOfInput();
  stack_.clear();
  topmostById_.clear();
  lastOpenedById_.clear();
  pageNameIds_.clear();
}

// Everyday pages take the fast tree builder, which keeps within limits of
// its own; the others the library, within kHtml5Limits.
bool THParser::ParseHtml5(TSourceSpan docType, const YieldHook& yield) {
  std::optional<bool> hasContent = BuildHtml5TreeFast(*text_, docType, *root_, errors_, nodes_, yield);
  if (!hasContent) {
    if (!WithinLimits(*text_, kHtml5Limits)) return false;
    hasContent = BuildHtml5TreeWithLibrary(*text_, docType, *root_, errors_, nodes_, yield);
  }
  DocTypeLabel = kHtml5Label;
  prologState_ = *hasContent ? psContent : psDocType;
  for (const THElement* node : nodes_)
    if (node->Kind == nkComment) comments_.push_back(node);
  return true;
}

// --- The open-element stack -------------------------------------------------------

void THParser::Push(THElement* element, int32_t nameId) {
  uint32_t& topmost = topmostById_[static_cast<size_t>(nameId)];
  stack_.push_back({element, nameId, topmost});
  topmost = static_cast<uint32_t>(stack_.size() - 1);
  lastOpenedById_[static_cast<size_t>(nameId)] = element;
}

void THParser::Pop() {
  const OpenElement& top = stack_.back();
  topmostById_[static_cast<size_t>(top.nameId)] = top.belowSameName;
  stack_.pop_back();
}

size_t THParser::KnownNameId(std::string_view name) const {
  if (const int32_t id = TElementNames::Id(name); id != 0) return static_cast<size_t>(id);
  const auto entry = pageNameIds_.find(name);
  return entry == pageNameIds_.end() ? 0 : static_cast<size_t>(entry->second);
}

size_t THParser::TopmostOpen(std::string_view name) const {
  return topmostById_[KnownNameId(name)];
}

int32_t THParser::NameId(std::string_view name) {
  if (const int32_t id = TElementNames::Id(name); id != 0) return id;
  const auto [entry, isNew] = pageNameIds_.try_emplace(name, static_cast<int32_t>(topmostById_.size()));
  if (isNew) {
    topmostById_.push_back(0);
    lastOpenedById_.push_back(nullptr);
  }
  return entry->second;
}

// --- The prolog --------------------------------------------------------------------

void THParser::AppendLeaf(THNodeKind kind) {
  auto node = root_->NewNode(kind);
  node->Depth = static_cast<int32_t>(stack_.size());
  node->TextPos = tokenPos_;
  node->TextLen = tokenLen_;
  current_ = THElement::SetParent(std::move(node), Top());
  nodes_.push_back(current_);
}

void THParser::AppendInvalid(ParseMsg code) {
  AppendLeaf(nkInvalid);
  Report(errors_, code, tokenPos_, tokenLen_, current_);
}

void THParser::EnterXhtmlMode() {
  if (!options_.DetectXhtml) return;
  options_.FoldNames = options_.FoldNamesInXhtml;
  options_.RawScriptStyle = true;
  options_.InferEndTags = false;
  options_.XhtmlMode = true;
  // XHTML wants every attribute value quoted; from here on the tokenizer
  // says so for each unquoted one.
  tokenizer_.XhtmlQuoting = true;
  tokenizer_.SgmlMarkedSections = false;
}

void THParser::OnXmlDecl() {
  if (prologState_ != psNone) {
    AppendInvalid(ParseMsg::XmlDeclInContent);
    return;
  }
  AppendLeaf(nkXmlDecl);
  prologState_ = psXmlDecl;
  DocTypeLabel = "XHTML";
  EnterXhtmlMode();
}

void THParser::OnDocType() {
  if (!BeforeDocType()) {
    AppendInvalid(ParseMsg::DocTypeInContent);
    return;
  }
  AppendLeaf(nkDocType);
  DocTypeLabel = IdentifyDocType(current_->NodeText());
  if (Contains(DocTypeLabel, "XHTML")) EnterXhtmlMode();
  ReportDocTypeLabel(prologState_ == psXmlDecl);
  prologState_ = psDocType;
}

// What the identified label says about the declaration.
void THParser::ReportDocTypeLabel(bool afterXmlDecl) {
  if (Contains(DocTypeLabel, "Error:")) {
    DocTypeLabel.erase(0, 6);
    Report(errors_, ParseMsg::DocTypeWrong, tokenPos_, tokenLen_, current_, {DocTypeLabel});
  }
  if (Contains(DocTypeLabel, "Unknown")) {
    if (Contains(DocTypeLabel, "XHTML")) {
      Report(errors_, ParseMsg::UnknownXhtml, tokenPos_, tokenLen_, current_);
    } else if (!Contains(DocTypeLabel, "HTML")) {
      DocTypeLabel = "?";
      Report(errors_, ParseMsg::UnknownDocType, tokenPos_, tokenLen_, current_);
    } else {
      Report(errors_, ParseMsg::UnknownHtml, tokenPos_, tokenLen_, current_);
    }
  }
  if (afterXmlDecl && !Contains(DocTypeLabel, "XHTML"))
    Report(errors_, ParseMsg::NonXhtmlDocTypeAfterXmlDecl, tokenPos_, tokenLen_, current_);
}

std::optional<std::string> THDocTypeLabels::Find(const std::string& docType) const {
  const std::lock_guard lock(mutex_);
  const auto known = labels_.find(docType);
  if (known == labels_.end()) return std::nullopt;
  return known->second;
}

void THDocTypeLabels::Keep(const std::string& docType, const std::string& label) {
  const std::lock_guard lock(mutex_);
  labels_.try_emplace(docType, label);
}

std::string THParser::IdentifyDocType(std::string_view docType) const {
  // Real declarations take a line or two; a longer one is matched each time
  // rather than kept to the end of the run.
  constexpr size_t kLongestKept = 1024;
  const std::string text = NormalizeBlanks(std::string(docType));
  if (docTypeLabels_ == nullptr || text.size() > kLongestKept) return MatchDocType(text);
  if (std::optional<std::string> known = docTypeLabels_->Find(text)) return *std::move(known);
  std::string label = MatchDocType(text);  // two threads may both match: the same label
  docTypeLabels_->Keep(text, label);
  return label;
}

std::string THParser::MatchDocType(const std::string& text) const {
  try {
    const TDataNode* dfn = definitions_.FindNode("Checker\\dfn");
    if (dfn == nullptr) return "Unknown";
    for (int32_t i = 0; i < dfn->Count(); ++i) {
      const TDataNode* entry = dfn->Items(i);
      if (!RegexMatches(entry->ReadValue("FPI\\R"), true, text)) continue;
      const std::string label = entry->ReadValue("V");
      return RegexMatches(entry->ReadValue("FPI\\S"), false, text) ? label : "Error:" + label;
    }
  } catch (const std::exception&) {
  }
  return "Unknown";
}

void THParser::OnText() {
  if (prologState_ == psContent)
    AppendLeaf(nkText);
  else
    AppendInvalid(ParseMsg::ExtraStringAtStart);
}

void THParser::OnProcInstr() {
  // SGML and XML both take processing instructions (<?xml-stylesheet?>)
  // in the prolog; the default check keeps its own rule.
  if (prologState_ == psContent || options_.Strict)
    AppendLeaf(nkProcInstr);
  else
    AppendInvalid(ParseMsg::ExtraStringAtStart);
}

void THParser::OnCData() {
  if (prologState_ != psNone && prologState_ != psComment) {
    AppendLeaf(nkCData);
    return;
  }
  prologState_ = psContent;
  AppendInvalid(ParseMsg::ExtraStringAtStart);
}

void THParser::OnComment() {
  // Comments may stand before the DOCTYPE; one after it starts the content.
  if (prologState_ == psNone)
    prologState_ = psComment;
  else if (prologState_ == psDocType)
    prologState_ = psContent;
  AppendLeaf(nkComment);
  comments_.push_back(current_);
}

void THParser::OnRawText() {
  if (tokenLen_ > 0) AppendLeaf(nkScript);
}

// --- Start tags ----------------------------------------------------------------------

void THParser::OnTagOpen() {
  if (BeforeDocType()) {
    Report(errors_, ParseMsg::NoDocType, tokenPos_, 0);
    DocTypeLabel = "Nothing";
  }
  prologState_ = psContent;
  tagPhase_ = tpStartTag;
  tagStart_ = tokenPos_;
}

// Puts the name of the current token into `name` as stored; in XHTML mode a
// name that is not written in lower case is reported.
void THParser::FoldName(ParseMsg caseMessage, const THElement* element, std::string& name) {
  name.assign(tokenText_);
  if (!options_.FoldNames) return;
  bool folded = false;
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
      folded = true;
    }
  }
  if (folded && options_.XhtmlMode) Report(errors_, caseMessage, tokenPos_, tokenLen_, element);
}

bool THParser::ShouldReportOmission(std::string_view name) const {
  return reportOmissions_ && NameSetContains(reportList_, name);
}

void THParser::OnTagName() {
  auto element = root_->NewNode(nkElement);
  FoldName(ParseMsg::XhtmlElementNameCase, element.get(), element->Name);
  const TConstantNames& names = TConstantNames::Get();
  const int32_t nameId = NameId(element->Name);
  if (options_.RawScriptStyle && names.IsRawTextElement(nameId)) tokenizer_.SetRawTextPending();
  if (options_.InferEndTags) {
    // The new tag ends the optional-end elements it may not stand in.
    while (stack_.size() > 1 && names.ClosedByStartTag(stack_.back().nameId, nameId))
      CloseInferred(tokenPos_ - 1);  // at the "<" of the new tag
  }
  element->IsEmpty = names.IsEmptyElement(nameId);
  element->NameId = nameId <= TElementNames::kCount ? nameId : 0;
  element->StartTagPos = tagStart_;
  element->Depth = static_cast<int32_t>(stack_.size());
  current_ = THElement::SetParent(std::move(element), Top());
  Push(current_, nameId);
  nodes_.push_back(current_);
}

void THParser::NewAttribute() {
  attribute_ = root_->NewAttribute();
  FoldName(ParseMsg::XhtmlAttrNameCase, current_, attribute_->Name);
  attribute_->NamePos = tokenPos_;
  attribute_->NameLen = tokenLen_;
  tagPhase_ = tpAttrPending;
}

void THParser::OnAttrName() {
  if (tagPhase_ == tpAttrPending) FinishMinimizedAttribute();
  if (tagPhase_ == tpStartTag || tagPhase_ == tpAttrPending) NewAttribute();
}

void THParser::OnEquals() {
  if (attribute_) attribute_->EqualsPos = tokenPos_;
  tagPhase_ = tpStartTag;
}

void THParser::OnAttrValue() {
  if (!attribute_ || !InStartTag()) return;
  attribute_->Value = AttributeValueText(tokenText_);
  attribute_->ValuePos = tokenPos_;
  attribute_->ValueLen = tokenLen_;
  AddCurrentAttribute();
  tagPhase_ = tpStartTag;
}

// The pending attribute had no "=": its value is its name.
void THParser::FinishMinimizedAttribute() {
  attribute_->EqualsPos = 0;
  attribute_->Value = attribute_->Name;
  attribute_->ValuePos = attribute_->NamePos;
  attribute_->ValueLen = attribute_->NameLen;
  const int32_t namePos = attribute_->NamePos, nameLen = attribute_->NameLen;
  if (AddCurrentAttribute() && options_.XhtmlMode)
    Report(errors_, ParseMsg::XhtmlAttrMinimized, namePos, nameLen, current_);
  tagPhase_ = tpStartTag;
}

// Adds the pending attribute to the current element; a second attribute of
// the same name is reported and dropped, the first one stays.
bool THParser::AddCurrentAttribute() {
  if (current_->AddAttribute(attribute_)) return true;
  Report(errors_, ParseMsg::DuplicateAttribute, attribute_->NamePos, attribute_->NameLen, current_,
         {attribute_->Name});
  attribute_.reset();
  return false;
}

// The end of a start tag at `closePos`: the ">", or in HTML mode the "/" of
// "/>". In HTML mode an empty element ends here.
void THParser::CloseStartTag(int32_t closePos) {
  current_->StartTagLen = closePos - tagStart_ + 1;
  if (!options_.XhtmlMode && Top() == current_ &&
      TConstantNames::Get().IsEmptyElement(stack_.back().nameId)) {
    current_->IsEmpty = true;
    current_->ClosedAtStartTag = true;
    current_->EndTagPos = closePos + 1;
    current_->EndTagLen = 0;
    Pop();
  }
  tagPhase_ = tpNone;
}

void THParser::OnTagClose() {
  if (!InStartTag()) return;
  if (tagPhase_ == tpAttrPending) FinishMinimizedAttribute();
  CloseStartTag(tokenPos_);
}

void THParser::OnEmptyTagClose() {
  if (!InStartTag()) return;
  if (tagPhase_ == tpAttrPending) FinishMinimizedAttribute();
  if (!options_.XhtmlMode) {
    CloseStartTag(tokenPos_);  // "/>" means nothing more than ">" in HTML
    return;
  }
  current_->StartTagLen = tokenPos_ - tagStart_ + 2;
  if (tokenPos_ > 0 && static_cast<unsigned char>((*text_)[tokenPos_ - 1]) > 0x20)
    Report(errors_, ParseMsg::BlankBeforeEmptyTagClose, tokenPos_, 2, current_);
  current_->IsEmpty = true;
  current_->EndTagPos = tokenPos_;
  current_->EndTagLen = 0;
  if (Top() == current_) Pop();
  tagPhase_ = tpNone;
}

// --- End tags ------------------------------------------------------------------------

void THParser::OnEndTagOpen() {
  prologState_ = psContent;
  tagPhase_ = tpEndTag;
  tagStart_ = tokenPos_;
}

void THParser::OnEndTagName() {
  FoldName(ParseMsg::XhtmlElementNameCase, nullptr, endTagName_);
  const std::string& name = endTagName_;
  const int32_t endPos = tokenPos_ - 2;  // the "<" of "</"
  // "</", the name and ">", but not past the end of a text that stops in the tag.
  const int32_t tagLen = std::min(tokenLen_ + 3, static_cast<int32_t>(text_->size()) - endPos);
  // The element of that name opened last, when there is one: its start tag
  // is what a reader looks for, and where the end tag's element was closed.
  const THElement* opened = lastOpenedById_[KnownNameId(name)];
  if (stack_.size() == 1) {
    endTagUnmatched_ = true;
    Report(errors_, ParseMsg::StartTagMissing, endPos, tagLen, opened, {name});
    return;
  }
  endTagUnmatched_ = false;
  if (Top()->Name == name) return;  // its ">" closes it
  if (options_.InferEndTags) {
    // Past optional-end elements only: their end tags may be left out.
    size_t at = stack_.size() - 1;
    const TConstantNames& names = TConstantNames::Get();
    while (at > 0 && stack_[at].element->Name != name && names.IsOptionalEnd(stack_[at].nameId))
      --at;
    if (at > 0 && stack_[at].element->Name == name) {
      while (stack_.size() - 1 > at) CloseInferred(endPos);
      return;
    }
  }
  endTagUnmatched_ = true;
  Report(errors_, ParseMsg::StartTagMissing, endPos, tagLen, opened, {name});
  if (const size_t at = TopmostOpen(name); at > 0)
    while (stack_.size() > at) CloseMisplaced(endPos);
}

// Closes the top element as one whose end tag was left out.
void THParser::CloseInferred(int32_t endPos) {
  THElement* open = Top();
  open->EndTagPos = endPos;
  open->EndTagLen = 0;
  open->EndTagOmitted = true;
  if (ShouldReportOmission(open->Name))
    Report(errors_, ParseMsg::EndTagOmitted, open->StartTagPos, open->StartTagLen, open,
           {open->Name});
  Pop();
}

// Closes the elements still open at the end of input: those whose end tag
// may be omitted as inferred there, the others as unclosed.
void THParser::CloseAtEndOfInput() {
  const auto end = static_cast<int32_t>(text_->size());
  const TConstantNames& names = TConstantNames::Get();
  while (stack_.size() > 1) {
    if (options_.InferEndTags && names.IsOptionalEnd(stack_.back().nameId)) {
      CloseInferred(end);
      continue;
    }
    THElement* open = Top();
    Report(errors_, ParseMsg::EndTagMissing, open->StartTagPos, open->StartTagLen, open,
           {open->Name});
    Pop();
  }
}

// Closes the top element at an end tag that belongs further down the stack.
void THParser::CloseMisplaced(int32_t endPos) {
  THElement* open = Top();
  open->EndTagPos = endPos;
  open->EndTagLen = 0;
  Report(errors_, ParseMsg::EndTagMisplaced, open->StartTagPos, open->StartTagLen, open,
         {open->Name});
  Pop();
}

void THParser::OnEndTagClose() {
  if (!endTagUnmatched_ && stack_.size() > 1) {
    Top()->EndTagPos = tagStart_;
    Top()->EndTagLen = tokenPos_ - tagStart_ + 1;
    Pop();
  }
  tagPhase_ = tpNone;
}

}  // namespace tarvel
