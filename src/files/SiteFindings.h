// Every message of every page a run checked, kept by file for the site view
// (count columns, filter, the summary after a run), the problems window and
// the saved report. A sink of the check run: rows come in as they become
// final, and a page checked on its own replaces its entry. Kept by the
// file's full path, not by row: adding or removing files moves the rows.
// Whoever reads it goes through the rows of the list, in list order.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/RunCapture.h"

namespace tarvel {

struct TFinding {
  uint16_t def;  // the row in MessageCatalogue()
  int32_t position;  // 0-based byte offset into the page's editing form
  int32_t length;
  TTextPlace start;
  std::string text;

  const TMessageDef& Def() const;
};

// The numbers the site view shows of a row: errors are messages of levels 0
// to 2, warnings those of level 3.
struct TRowCounts {
  int32_t errors = 0;
  int32_t warnings = 0;
  int32_t brokenLinks = 0;
};

// What the file list shows; the filter's choices.
enum class TSiteFilter : uint8_t { All, Problems, Errors, BrokenLinks, Orphans };

struct TRowFindings {
  std::string file;       // the full path
  bool finished = false;  // handed over by a run or a check of its page
  bool analysed = false;  // its page was checked then, so every message is here
  int32_t level = 9;      // the one its icon shows
  std::string error;      // why its check failed
  int32_t suppressed = 0;  // messages a suppression took out
  std::vector<TFinding> messages;
  TRowCounts counts;
};

// The summary after a run: HTML pages, pages with errors (levels 0 to 2),
// pages with warnings only, pages with broken links, messages suppressed.
struct TSiteSummary {
  int64_t pages = 0;
  int64_t errorPages = 0;
  int64_t warningPages = 0;
  int64_t brokenLinkPages = 0;
  int64_t suppressed = 0;
};

class TSiteFindings : public TCheckSink {
 public:
  void RowFinished(const TFinishedRow& row) override;

  // The entry of the file `fileName`; an empty one when no run finished it.
  const TRowFindings& Of(const std::string& fileName) const;
  const TRowFindings& Of(const TFileListRow& row) const;
  // Over the rows of `list`.
  int64_t MessageCount(const TFileList& list) const;
  TSiteSummary Summary(const TFileList& list) const;
  // Whether `row` is shown with `filter`; without level-3 messages when
  // `hideNotices`. A row no run has finished passes only All.
  bool Passes(const TFileListRow& row, TSiteFilter filter, bool hideNotices) const;

 private:
  std::unordered_map<std::string, TRowFindings> files_;
};

// "HTML 53 ページ: エラー 11 ページ, 警告 4 ページ, リンク切れ 3 ページ, 抑制 2"
std::string SiteSummaryText(const TSiteSummary& summary);

}  // namespace tarvel
