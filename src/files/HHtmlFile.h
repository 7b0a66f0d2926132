// The record of a list entry classified as HTML: it runs the check of its
// page and keeps the results, the lowest message level, the title, the
// anchors and the links, and the links that point into the local file set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defs/DataNode.h"
#include "files/HFile.h"
#include "files/PageCheck.h"
#include "files/Suppression.h"

namespace tarvel {

class TFileList;

// The folder of a page whose links are checked does not exist (any more).
class E_THTMLFile_FolderNotFound : public std::runtime_error {
 public:
  E_THTMLFile_FolderNotFound() : std::runtime_error("ページのフォルダが見つかりません") {}
};

// Whether folders exist, each asked of the file system once (or once by
// each thread that asks for it at the same moment): a link pass asks for the
// folder of every page, and pages share few folders. Threads may ask at the
// same time; none holds the others up while the file system answers.
class TFolderMemo {
 public:
  bool Exists(const std::string& folder);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, bool> known_;
};

// A link that points into the local file set, as written in the page.
struct THLocalLink {
  std::string_view Value;
  // Where the value is written in the page's editing form; a link restored
  // from a check record has no position.
  bool HasPosition = false;
  int32_t ValuePos = 0;
  int32_t ValueLen = 0;
};

// The local links of a page: their values in one text and a small entry per
// link, as every page's links wait in memory for the link pass. Links are
// read back as THLocalLink, whose Value views the store.
class THLocalLinks {
 public:
  class Iterator {
   public:
    using value_type = THLocalLink;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const THLocalLinks* links, size_t index) : links_(links), index_(index) {}
    THLocalLink operator*() const { return (*links_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) { return {links_, index_++}; }
    bool operator==(const Iterator&) const = default;

   private:
    const THLocalLinks* links_ = nullptr;
    size_t index_ = 0;
  };

  // Copies the link's value; its position counts only with HasPosition.
  void Add(const THLocalLink& link);
  THLocalLink operator[](size_t i) const;
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();
  // Gives back the room that growing left unused.
  void ShrinkToFit();
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  struct Entry {
    uint32_t valueEnd;  // in values_; the value starts where the previous one ends
    int32_t valuePos;   // -1 without position
    int32_t valueLen;
  };
  std::string values_;
  std::vector<Entry> entries_;
};

// The full path a link names, lexically: `link` ("\" read as "/") taken
// relative to `folder` (a page's Folder, ending in "/"), or from the root
// when it begins with "/"; "." and ".." resolved (".." stops at the root),
// empty segments dropped, a trailing "/" kept.
std::string FullLinkPath(std::string_view folder, std::string_view link);

// FullLinkPath for the many links of one folder: the folder is resolved
// once, and every path is built in the same buffer.
class TLinkResolver {
 public:
  explicit TLinkResolver(std::string_view folder);
  // FullLinkPath(folder, link); valid until the next call.
  std::string_view Resolve(std::string_view link);

 private:
  std::string folder_;  // resolved, without a trailing "/"
  std::string path_;
};

// Whether a link points into the local file set: the part before its "#"
// and "?" has no scheme (or drive letter) and does not begin with "//". A
// link from the root ("/img/a.png") is checked only in site mode.
bool IsLocalLink(std::string_view value);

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
  // LocalLinks anew from Links: the local ones (IsLocalLink), as written and
  // in their order.
  void CollectLocalLinks();
  // Adds to LocalLinks the local addresses of url(...) and @import in the
  // page's style elements and style attributes, without their fragments.
  void CollectStyleLinks();
  // LocalLinks anew from the url(...) and @import addresses of the style
  // sheet `css`, without their fragments, with their positions in it: a
  // style sheet's links are checked as a page's are.
  void CollectSheetLinks(std::string_view css);
  // Checks every local link against the list's rows and the anchors of its
  // target, adding the messages to Errors (which must exist); Level starts
  // again from SyntaxLevel. With `withPositions` the messages about a link
  // carry the position of its value, otherwise position 0. False when a link
  // is broken. Raises E_THTMLFile_FolderNotFound when the page has a link
  // to resolve and its folder does not exist; `folders`, when given, answers
  // that for the pages of one pass.
  bool CheckLinks(const TFileList& list, bool withPositions, TFolderMemo* folders = nullptr);
  // Whether `name` is one of the page's anchors (letter case counts).
  bool HasAnchor(std::string_view name) const;
  // The results of a check record: anchors without elements, local links
  // without positions; the page becomes Checked.
  void RestoreResults(std::string title, const std::vector<std::string>& anchors,
                      const std::vector<std::string>& localLinks, int32_t syntaxLevel,
                      TFileStamp checkedAge);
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
  // Gives back the room that growing left in what stays of a checked page
  // for the link pass: its anchors and local links.
  void ShrinkResults();
  void FreeErrors() {
    Page.Parser.reset();
    Page.Errors.reset();
  }
  void NewErrors() { Page.Errors = std::make_unique<THErrors>(); }

  const std::string& Title() const { return Page.Results.Title; }
  bool Checked() const { return Page.Results.Checked; }
  // Whether the page is checked strictly: as its project file says, else
  // as the settings say.
  bool StrictMode() const;
  // Whether the results were found with the strict check as the page now
  // asks for it or not: results of the other check are no results.
  bool CheckedInCurrentMode() const;
  const std::vector<THLink>& Links() const { return Page.Results.Links; }
  const std::vector<THNamedElement>& Anchors() const { return Page.Results.Anchors; }
  const std::vector<THNamedElement>& IdNames() const { return Page.Results.IdNames; }
  THErrors* Errors() const { return Page.Errors.get(); }
  THElement* Root() const { return Page.Root.get(); }
  THParser* Parser() const { return Page.Parser.get(); }

  const TDataNode& Definitions;
  // What the page's checks leave unreported; null for none. Shared, not
  // owned.
  TSuppression* Suppression = nullptr;
  // The tree, tree builder, messages and validation results of the last
  // check. The tree builder refers to the tree and the messages, so it is
  // freed with either.
  THPageCheck Page;
  THLocalLinks LocalLinks;
  int32_t Level = 9;        // of the syntax check and the link check together
  int32_t SyntaxLevel = 9;  // of the syntax check alone
  // The messages that suppression took out of the last check: of its
  // syntax step, and of its link step. Levels count only those left.
  int32_t SuppressedSyntax = 0;
  int32_t SuppressedLinks = 0;
  TFileStamp CheckedAge;       // LoadedAge of the text analysed
  bool CheckedStrict = false;  // the results are the strict check's
  // The href of the page's first base element with one, as written; empty
  // without. Relative links resolve in its folder; under another scheme than
  // file: they are not local. Its own href names a place, no link to check.
  std::string Base;
  // Checked as an HTML5 document: a fragment "top" (in any letter case)
  // names the top of the page even without such an anchor.
  bool Html5 = false;

 private:
  // Drops what Suppression leaves unreported from the messages; returns how
  // many it dropped.
  int32_t Suppress();
  // Tells when the page's bytes are invalid in its code, or when its text
  // declares another code than the one it was read in.
  void ReportCharCode();
  // The href of the page's first base element with one, from Links; empty
  // without.
  std::string BaseHref() const;
  // Adds the local addresses of url(...) and @import in `css`, which stands
  // at `pos` of the page, without their fragments: each at its own place
  // when `exact`, else all at `pos` with `spanLen`.
  void AddCssLinks(std::string_view css, int32_t pos, bool exact, int32_t spanLen);
  bool ReportLinks(const TFileList& list, bool withPositions, TFolderMemo* folders);
  // The anchors' indexes in the order of their values, rebuilt whenever the
  // anchors change: a few bytes an anchor, where a hash set costs a node
  // each, for every page of a site until the link pass ends.
  void IndexAnchors();
  std::vector<uint32_t> anchorOrder_;
  // The page's suppression comments, kept for the messages of its link
  // check, which comes after the tree is gone.
  std::unique_ptr<TInlineSuppression> inline_;
};

}  // namespace tarvel
