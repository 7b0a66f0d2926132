// What a run of the checker found, counted row by row: the summary on
// standard error and the exit status are made from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cli/Severity.h"
#include "files/CheckJob.h"

namespace tarvel {

struct TRunSummary {
  int64_t pages = 0;  // HTML pages
  std::array<int64_t, 4> messagesByLevel{};
  int64_t warnings = 0;  // of level 3, those that are warnings (SeverityOf)
  int64_t brokenLinks = 0;
  // Messages left out of the report by a suppression; the rows that reach
  // Add hold only those reported.
  int64_t suppressed = 0;
  double seconds = 0;

  void Add(const TFinishedRow& row);
};

// The summary's line, without the program's prefix and line feed.
std::string SummaryLine(const TRunSummary& summary);

// What makes a run end with findings (exit status 1).
struct TFailPolicy {
  // A page fails with a message at this severity or above. The page's own
  // level counts too: a page restored from its record reports only its link
  // messages, but keeps the level of its syntax messages.
  TSeverity level = TSeverity::Error;
  int64_t maxWarnings = -1;  // more warnings than this fail the run; -1: any number

  bool RowFails(const TFinishedRow& row) const;
  bool TooManyWarnings(const TRunSummary& summary) const;
};

}  // namespace tarvel
