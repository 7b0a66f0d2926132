// What the benchmarks share: the program's data tree, a temporary folder,
// and deterministic builders of pages and whole sites, so that every input
// is made in the process and the same on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "defs/DataNode.h"
#include "files/CharCode.h"
#include "files/CheckRecords.h"
#include "files/CheckRun.h"
#include "files/FileList.h"

namespace tarvel::bench {

// The settings tree with the checker definitions merged in, built once.
const TDataNode& DataTree();

// A fresh folder, removed with everything in it when destroyed.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes `bytes` to `path`, making its folders.
void WriteFile(const std::string& path, std::string_view bytes);

enum class DocKind {
  kStrict,
  kTransitional,
  kFrameset,
  kXhtmlStrict,
  kXhtmlTransitional,
  kNoDocType,
  kHtml5,
};
inline constexpr int32_t kDocKindCount = 7;
std::string_view DocKindName(DocKind kind);

// Every page has at least this many headings, with the ids sec1, sec2, ...
inline constexpr int32_t kMinHeadings = 3;

// A page in the editing form (UTF-8, CR LF) of at least `size` bytes:
// Japanese prose in paragraphs, lists, tables and forms, comments and a
// script, headings with ids, about one typical fault per 2 KB, and `links`
// as the targets of its anchors (those that do not fit the prose end up in a
// list at the end). `charset` is what its meta element announces.
std::string BuildPage(DocKind kind, uint32_t seed, size_t size,
                      const std::vector<std::string>& links = {},
                      std::string_view charset = "UTF-8");

// The codes a page can be written in, and the name it announces for each.
inline constexpr TCharCode kPageCodes[] = {ccSJIS, ccEUC, ccJIS, ccUTF8};
std::string_view CharsetName(TCharCode code);

struct SiteSize {
  int64_t pages = 0;
  int64_t bytes = 0;  // of the pages as written
  int64_t links = 0;
};

// Writes a site of `pages` pages into `folder`: 50 pages a folder in a tree
// two levels deep, document types and codes drawn from `seed`, and
// `linksPerPage` relative links each (half into the page's own folder, some
// with a fragment, 3 in 100 to a missing file and 3 to a missing anchor); a
// style sheet and an image beside them.
SiteSize WriteSite(const std::string& folder, int32_t pages, int32_t linksPerPage, uint32_t seed);

// Every file under `folder`, as the command-line checker lists it.
std::vector<std::string> ListSiteFiles(const std::string& folder);

// The files of `files` in a file list, through the syntax pass on every
// core: each page Checked, with its anchors and local links, ready for the
// link pass.
class CheckedList {
 public:
  explicit CheckedList(const std::vector<std::string>& files);
  TFileList& List() { return list_; }

 private:
  TCheckRecords records_{""};
  TFileList list_{DataTree(), records_};
};

// The number of cores, at least 1.
int32_t CoreCount();

// The process's peak resident set so far, in MiB (getrusage).
double PeakRssMiB();

// How long `work` takes, in milliseconds.
double Milliseconds(const std::function<void()>& work);
// One line: `what`, then the least and the median of `times` (milliseconds).
void ReportTimes(const char* what, std::vector<double> times);

}  // namespace tarvel::bench
