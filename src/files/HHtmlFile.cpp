#include "files/HHtmlFile.h"

#include <algorithm>

#include "parse/TextUtils.h"

namespace tarvel {

void THTMLFile::CloseEditor() {
  THTextFile::CloseEditor();
  FreeTree();
  FreeErrors();
}

void THTMLFile::Check(const YieldHook& pump) {
  FreeTree();
  FreeErrors();
  Page.Results.Title.clear();
  CheckPageText(std::make_shared<const std::string>(GetText()), Definitions, pump, Page);
  CollectLocalLinks();
  SyntaxLevel = Page.Errors->LowestLevel();
  Level = std::min(Level, SyntaxLevel);
  if (Checked()) CheckedAge = CurrentAge();
}

void THTMLFile::CollectLocalLinks() {
  LocalLinks.clear();
  for (const THLink& link : Links()) {
    std::string_view target = link.Value;
    target = target.substr(0, target.find('#'));
    target = target.substr(0, target.find('?'));
    if (!target.starts_with('/') && !RegexMatches("^[A-Za-z0-9_]+:", false, target))
      LocalLinks.push_back(link);
  }
}

int32_t THTMLFile::UpdateLevel() {
  if (Page.Errors) Level = std::min(Level, Page.Errors->LowestLevel());
  return Level;
}

}  // namespace tarvel
