// A check of files for a report: the settings and definitions, the check
// records, the file list and the run over it, handing each row to a sink
// once its results are final, in list order, with its syntax and link
// messages merged as one message list holds them (TRunCapture). The
// command-line checker is a client of it.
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
#include "files/RunCapture.h"

namespace tarvel {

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
  std::unique_ptr<TDataNode> dataTree_;
  TCheckRecords records_;
  TFileList list_;
  std::unique_ptr<TRunCapture> capture_;
};

}  // namespace tarvel
