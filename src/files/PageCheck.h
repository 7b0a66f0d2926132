// The check of one page from its text: the element tree, the messages and
// what the validation collected, as the HTML file record keeps them.
#pragma once

#include <memory>
#include <optional>

#include "defs/DataNode.h"
#include "defs/HChecker.h"
#include "parse/HElement.h"
#include "parse/HErrors.h"
#include "parse/HTMLParser.h"

namespace tarvel {

struct THPageCheck {
  SourceText Text;
  std::unique_ptr<THElement> Root;
  std::unique_ptr<THErrors> Errors;
  std::unique_ptr<THParser> Parser;  // its DocTypeLabel is the final label
  THCheckResults Results;
};

// Parses `text` (the page in its editing form: UTF-8, CR LF) with the options
// the program always uses (all on but XhtmlMode) and the end-tag report of
// the settings tree, then validates it.
// `dataTree` holds the checker definitions under Checker and the settings
// under Settings\current. `yield`, when set, runs before each token and each
// node checked.
THPageCheck CheckPageText(SourceText text, const TDataNode& dataTree, const YieldHook& yield = {},
                          THRuleBook* book = nullptr);
// The same into `check`, whose Results are kept as they were when the page
// never reaches content (the validation then only adds its message), but
// without their element and attribute pointers: the tree they point into is
// replaced. `book`, when given, holds the rules read for earlier pages.
// `strict`, when given, switches the strict check instead of the settings.
void CheckPageText(SourceText text, const TDataNode& dataTree, const YieldHook& yield,
                   THPageCheck& check, THRuleBook* book = nullptr,
                   std::optional<bool> strict = std::nullopt);

}  // namespace tarvel
