// The record of a list entry classified as HTML: it runs the check of its
// page and keeps the results, the lowest message level, the title, the
// anchors and the links, and the links that point into the local file set.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "defs/DataNode.h"
#include "files/HFile.h"
#include "files/PageCheck.h"

namespace tarvel {

class TFileList;

// The folder of a page whose links are checked does not exist (any more).
class E_THTMLFile_FolderNotFound : public std::runtime_error {
 public:
  E_THTMLFile_FolderNotFound() : std::runtime_error("ページのフォルダが見つかりません") {}
};

// A link that points into the local file set, as written in the page.
struct THLocalLink {
  std::string Value;
  // Where the value is written in the page's editing form; a link restored
  // from a check record has no position.
  bool HasPosition = false;
  int32_t ValuePos = 0;
  int32_t ValueLen = 0;
};

// The full path a link names, lexically: `link` ("\" read as "/") taken
// relative to `folder` (a page's Folder, ending in "/"), or from the root
// when it begins with "/"; "." and ".." resolved (".." stops at the root),
// empty segments dropped, a trailing "/" kept.
std::string FullLinkPath(std::string_view folder, std::string_view link);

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
  // each node checked; `book`, when given, holds the rules of the run. The
  // caller resets Level first.
  void Check(const YieldHook& pump = {}, THRuleBook* book = nullptr);
  // LocalLinks anew from Links: the links without a scheme (or drive letter)
  // that do not begin with "/", as written.
  void CollectLocalLinks();
  // Checks every local link against the list's rows and the anchors of its
  // target, adding the messages to Errors (which must exist); Level starts
  // again from SyntaxLevel. With `withPositions` the messages about a link
  // carry the position of its value, otherwise position 0. False when a link
  // is broken. Raises E_THTMLFile_FolderNotFound when the page has a link
  // to resolve and its folder does not exist.
  bool CheckLinks(const TFileList& list, bool withPositions);
  // Whether `name` is one of the page's anchors (letter case counts).
  bool HasAnchor(std::string_view name) const { return anchorIndex_.contains(name); }
  // The results of a check record: anchors without elements, local links
  // without positions; the page becomes Checked.
  void RestoreResults(std::string title, const std::vector<std::string>& anchors,
                      const std::vector<std::string>& localLinks, int32_t syntaxLevel,
                      int32_t checkedAge);
  // Forgets anchors and local links and resets Level: what a failed restore
  // leaves.
  void ForgetResults();
  void SetChecked(bool checked) { Page.Results.Checked = checked; }
  // Lowers Level to the lowest level among the messages and returns it.
  int32_t UpdateLevel();
  void ResetLevel() { Level = 9; }
  // The page text goes with the tree: the tree and the tree builder view
  // it, nothing else does.
  void FreeTree() {
    Page.Parser.reset();
    Page.Root.reset();
    Page.Text.reset();
  }
  void FreeParser() { Page.Parser.reset(); }
  // Frees the lists that only the check itself reads: every link and every
  // id and name value. The link check needs LocalLinks and Anchors alone.
  void FreeCheckLists() {
    std::vector<THLink>().swap(Page.Results.Links);
    std::vector<THNamedElement>().swap(Page.Results.IdNames);
  }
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
  std::vector<THLocalLink> LocalLinks;
  int32_t Level = 9;        // of the syntax check and the link check together
  int32_t SyntaxLevel = 9;  // of the syntax check alone
  int32_t CheckedAge = 0;   // CurrentAge when the page was analysed

 private:
  // Anchors by name, rebuilt whenever the anchors change.
  void IndexAnchors();
  std::unordered_set<std::string_view> anchorIndex_;
};

}  // namespace tarvel
