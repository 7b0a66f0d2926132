// The record of a list entry classified as HTML: it runs the check of its
// page and keeps the results, the lowest message level, the title, the
// anchors and the links, and the links that point into the local file set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs/DataNode.h"
#include "files/HFile.h"
#include "files/PageCheck.h"

namespace tarvel {

class THTMLFile : public THTextFile {
 public:
  // `definitions` is the program's data tree (checker definitions under
  // Checker, settings under Settings); it must outlive the record.
  THTMLFile(std::string fileName, const TDataNode& definitions)
      : THTextFile(std::move(fileName)), Definitions(definitions) {}

  THFileKind Kind() const override { return fkHTML; }
  void CloseEditor() override;

  // Checks the page (loading it when needed) and keeps its results. Loading
  // failures raise out of it. `pump`, when set, runs before each token and
  // each node checked. The caller resets Level first.
  void Check(const YieldHook& pump = {});
  // LocalLinks anew from Links: the links without a scheme (or drive letter)
  // that do not begin with "/", as written.
  void CollectLocalLinks();
  // Lowers Level to the lowest level among the messages and returns it.
  int32_t UpdateLevel();
  void ResetLevel() { Level = 9; }
  void FreeTree() {
    Page.Parser.reset();
    Page.Root.reset();
  }
  void FreeParser() { Page.Parser.reset(); }
  void FreeErrors() {
    Page.Parser.reset();
    Page.Errors.reset();
  }
  void NewErrors() { Page.Errors = std::make_unique<THErrors>(); }

  const std::string& Title() const { return Page.Results.Title; }
  bool Checked() const { return Page.Results.Checked; }
  const std::vector<THLink>& Links() const { return Page.Results.Links; }
  const std::vector<THNamedElement>& Anchors() const { return Page.Results.Anchors; }
  const std::vector<THNamedElement>& IdNames() const { return Page.Results.IdNames; }
  THErrors* Errors() const { return Page.Errors.get(); }
  THElement* Root() const { return Page.Root.get(); }
  THParser* Parser() const { return Page.Parser.get(); }

  const TDataNode& Definitions;
  // The tree, tree builder, messages and validation results of the last
  // check. The tree builder refers to the tree and the messages, so it is
  // freed with either.
  THPageCheck Page;
  // Entries restored from a check record have no attribute.
  std::vector<THLink> LocalLinks;
  int32_t Level = 9;        // of the syntax check and the link check together
  int32_t SyntaxLevel = 9;  // of the syntax check alone
  int32_t CheckedAge = 0;   // CurrentAge when the page was analysed
};

}  // namespace tarvel
