// What the command-line checker reports of a checked file list: for every
// page analysed in this run, what its syntax step found while its text and
// tree still existed; then the rows in list order as text or JSON.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/CheckReport.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"
#include "parse/LineCounter.h"

namespace tarvel {

// Texts that many page reports share, each kept once: the same message
// texts come back on page after page. Pages are captured on the workers of
// the syntax pass, so it locks.
class TTextPool {
 public:
  using Id = uint32_t;
  Id Intern(std::string_view text);
  // Valid as long as the pool.
  std::string_view Text(Id id) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;                 // never moves its strings
  std::unordered_map<std::string_view, Id> ids_;  // keys view texts_
};

// The links of a checked page besides its local ones, each with its place
// among all the page's links. The page record keeps the local links for the
// link pass, so the report reads them back from there rather than holding a
// second copy of most of a site's links.
class TOtherLinks {
 public:
  // Those of a page's links, as its check found them, that are not local
  // (IsLocalLink).
  static TOtherLinks Of(const std::vector<THLink>& links);
  // All the page's links in their order: these with `local`, the local links
  // that the same check kept. The views are valid as long as both.
  std::vector<std::string_view> With(const THLocalLinks& local) const;

 private:
  // Each link in turn: its index among all the page's links and the length
  // of its value, four bytes each, then the value. One text, so that the
  // report of every row, links or not, is no larger for it.
  std::string packed_;
};

struct TPageReport {
  // A site's worth of reports waits in memory for the link pass: message
  // texts are pool entries, and every list is allocated once, at its size.
  struct Message {
    const TMessageDef* def;
    int32_t position;
    int32_t length;
    TTextPool::Id text;
  };
  struct Place {
    int32_t offset;
    TTextPlace at;
  };

  // Captures the page right after its check, before its tree, messages and
  // text are freed: the messages and the line and column of every position
  // that a syntax or link message can carry; with `withLinks` also the
  // links that the page record does not keep.
  static TPageReport Capture(const THTMLFile& page, TTextPool& texts, bool withLinks);
  // Line and column of a captured position; line 1, column 1 for any other
  // (the links of a restored page have no position).
  TTextPlace At(int32_t position) const;

  bool analysed = false;  // checked in this run
  std::string error;      // why the check failed
  TTextPool::Id doctype = 0;  // set when analysed
  bool xhtml = false;
  TOtherLinks otherLinks;
  std::vector<Message> messages;
  std::vector<Place> places;  // sorted by offset
};

// The paths shown for the rows: each row's full path with the part that its
// command-line argument named given as the argument was written. Only the
// arguments and a number a row are kept: names for every file of a site
// would hold its paths twice more.
class TDisplayNames {
 public:
  // An argument as shown, and how much of the full path of a file listed
  // from it that replaces (all of a file's; a folder's path, but nothing of
  // "/"). Returns its number.
  uint32_t AddArgument(std::string shown, size_t replaced);
  // Ties each row to the argument its path was listed from first: paths[i]
  // came from argument pathArguments[i].
  void Bind(const TFileList& list, const std::vector<std::string>& paths,
            const std::vector<uint32_t>& pathArguments);
  // The path shown for the row; its full path when no argument listed it.
  std::string Name(const TFileList& list, int32_t row) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Argument {
    std::string shown;
    size_t replaced;
  };
  std::vector<Argument> arguments_;
  std::vector<uint32_t> rowArguments_;
};

class TSiteReport {
 public:
  TSiteReport(const TFileList& list, const std::vector<TPageReport>& pages,
              const TTextPool& texts, const TDisplayNames& names, bool json)
      : list_(list), pages_(pages), texts_(texts), names_(names), json_(json) {}

  // The report is printed row by row, in list order, each row once its
  // results are final; its page report may be dropped then.
  void Begin(std::ostream& out) const;
  // Text: one line per message, PATH:LINE:COLUMN: CODE TEXT. JSON: the row
  // as an element of {"files":[...]}.
  void PrintRow(std::ostream& out, int32_t row) const;
  void End(std::ostream& out) const;
  // The level the row's icon shows: 0 to 3, or 9 for none.
  static int32_t RowLevel(const TFileListRow& row);

 private:
  // A message of a row, its text a view into the text pool or the page's
  // link messages.
  struct Message {
    const TMessageDef* def;
    int32_t position;
    int32_t length;
    std::string_view text;
  };
  // The syntax messages of this run and the link messages together, in the
  // order, and up to the number, that one message list would hold them.
  std::vector<Message> Messages(int32_t row) const;
  void PrintRowText(std::ostream& out, int32_t row) const;
  void PrintRowJson(std::ostream& out, int32_t row) const;

  const TFileList& list_;
  const std::vector<TPageReport>& pages_;
  const TTextPool& texts_;
  const TDisplayNames& names_;
  const bool json_;
};

}  // namespace tarvel
