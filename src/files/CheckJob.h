// A check of files for a report: the settings and definitions, the check
// records, the file list and the run over it, handing each row to a sink
// once its results are final, in list order, with its syntax and link
// messages merged as one message list holds them. The command-line checker
// is a client of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "defs/DataNode.h"
#include "files/CheckRecords.h"
#include "files/CheckRun.h"
#include "files/FileList.h"
#include "files/PageCapture.h"

namespace tarvel {

// A row whose results are final. Its views are valid during the call that
// hands it over.
struct TFinishedRow {
  int32_t row;
  const TFileListRow& item;
  bool analysed;             // its page was checked in this run
  std::string_view error;    // why its check failed; empty when it did not
  std::string_view doctype;  // of an analysed page: the document type it was checked as
  bool xhtml;
  // With TCheckJobOptions::extras.otherLinks, the links of an analysed page in page
  // order, local or not; empty otherwise.
  std::vector<std::string_view> links;
  std::vector<TReportedMessage> messages;
  int32_t level;  // the one the row's icon shows: 0 to 3, or 9 for none
  // The messages of the page's checks in this run that suppression took
  // out: they are neither in `messages` nor in `level`.
  int32_t suppressed;
};

class TCheckSink {
 public:
  virtual ~TCheckSink() = default;
  // Once per row of the list, in list order; from whichever thread of the
  // run finished it, one call at a time.
  virtual void RowFinished(const TFinishedRow& row) = 0;
};

struct TCheckJobOptions {
  bool chkLinks = true;  // run the link pass
  bool chkSkip = true;   // skip pages whose check record is still valid
  // What the report uses besides the messages and their starts: every link
  // of a page (TFinishedRow::links), the ends of spans, the lines messages
  // start on (TReportedMessage::end and startLine).
  TPageCapture::Extras extras;
};

class TCheckJob {
 public:
  // `dataTree` holds the settings; the checker definitions join it through
  // AddDefinitions before Run. Without `recordsFile` no record is read or
  // written.
  TCheckJob(std::unique_ptr<TDataNode> dataTree, const std::string& recordsFile);

  TDataNode& DataTree() { return *dataTree_; }
  TCheckRecords& Records() { return records_; }
  TFileList& List() { return list_; }
  // Moves the Checker node of `definitions` into the data tree.
  void AddDefinitions(TDataNode& definitions);

  // Checks the list on `jobs` threads and hands every row to `sink`, also
  // the rows a cancelled pass left. Returns whether the run went to the end.
  bool Run(TProgress& progress, TCheckSink& sink, int32_t jobs);

  TCheckJobOptions Options;

 private:
  TFinishedRow Finished(int32_t row, const TPageCapture& capture, const TTextPool& texts) const;

  std::unique_ptr<TDataNode> dataTree_;
  TCheckRecords records_;
  TFileList list_;
  // What the last run captured of its pages. It goes with the next run or
  // with the job, not at the end of the run: a one-off check ends the
  // process without freeing a site's worth of captures one by one, and the
  // workers of the syntax pass allocated them.
  std::vector<TPageCapture> captures_;
  std::unique_ptr<TTextPool> texts_;
};

}  // namespace tarvel
