#include "files/PageCheck.h"

#include "defs/ProgramSettings.h"

namespace tarvel {
namespace {

// Results kept from an earlier check outlive the tree they were found in.
void DetachFromTree(THCheckResults& results) {
  for (THLink& link : results.Links) link.Attribute = nullptr;
  for (THNamedElement& entry : results.IdNames) entry.Element = nullptr;
  for (THNamedElement& entry : results.Anchors) entry.Element = nullptr;
}

}  // namespace

THPageCheck CheckPageText(SourceText text, const TDataNode& dataTree, const YieldHook& yield,
                          THRuleBook* book) {
  THPageCheck check;
  CheckPageText(std::move(text), dataTree, yield, check, book);
  return check;
}

void CheckPageText(SourceText text, const TDataNode& dataTree, const YieldHook& yield,
                   THPageCheck& check, THRuleBook* book, std::optional<bool> strict) {
  check.Parser.reset();  // it refers to the tree and the messages below
  DetachFromTree(check.Results);
  check.Text = std::move(text);
  check.Root = std::make_unique<THElement>(check.Text, nkRoot);
  check.Errors = std::make_unique<THErrors>();
  THParserOptions options;
  options.EndTagReport = EndTagReportSettings(dataTree);
  options.Html5 = dataTree.ReadBool(SettingTreePath(TSettingId::CheckHtml5));
  options.Strict = strict.value_or(StrictCheckSetting(dataTree));
  check.Parser =
      std::make_unique<THParser>(check.Text, check.Root.get(), options, *check.Errors, dataTree,
                                 book != nullptr ? &book->DocTypeLabels() : nullptr);
  check.Parser->Parse(yield);
  // Without definitions every document type is unknown; the validation then
  // still collects ids, names and plain links.
  static const TDataNode kNoDefinitions("Checker");
  const TDataNode* checker = dataTree.FindNode("Checker");
  CheckDocument(*check.Parser, *check.Errors, checker ? *checker : kNoDefinitions, yield,
                check.Results, book);
}

}  // namespace tarvel
