// What a check run hands on of its rows: each page captured right after its
// syntax check, merged with its link messages once the link pass is done,
// and given to a sink in list order as soon as it is final. The check job
// of the command-line checker and the desktop program's site view both take
// their results from here.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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
  // With extras.otherLinks, the links of an analysed page in page order,
  // local or not; empty otherwise.
  std::vector<std::string_view> links;
  std::vector<TReportedMessage> messages;
  int32_t level;  // the one the row's icon shows: 0 to 3, or 9 for none
  // The messages of the page's checks in this run that suppression took
  // out: they are neither in `messages` nor in `level`.
  int32_t suppressed;
  bool sheet = false;  // a style sheet whose links this run checked
};

// Whether reports list the row's results: a page's, or a style sheet's
// checked in the run.
inline bool HasResults(const TFinishedRow& row) { return row.item.Html() != nullptr || row.sheet; }

class TCheckSink {
 public:
  virtual ~TCheckSink() = default;
  // Once per row of the list, in list order; from whichever thread of the
  // run finished it, one call at a time.
  virtual void RowFinished(const TFinishedRow& row) = 0;
};

class TRunCapture {
 public:
  // `extras`: what the sink uses besides the messages and their starts.
  TRunCapture(const TFileList& list, TPageCapture::Extras extras);
  ~TRunCapture();

  // Executes `run` over the list on `jobs` threads and hands every row to
  // `sink`, also the rows a cancelled pass left. Sets the run's hooks, and
  // link positions on. Returns whether the run went to the end.
  bool Run(TCheckRun& run, TCheckSink& sink, int32_t jobs);
  // Hands row `row` to `sink` as its page holds its results now, after a
  // check of that page alone (ExecuteOnPage): its syntax and link messages
  // are one list then. A page whose check failed goes as not analysed.
  void HandOverPage(int32_t row, TCheckSink& sink);

 private:
  TFinishedRow Finished(int32_t row, const TPageCapture& capture, const THErrors* links) const;

  const TFileList& list_;
  const TPageCapture::Extras extras_;
  // What the last run captured of its pages. It goes with the next run or
  // with the capture, not at the end of the run: a one-off check ends the
  // process without freeing a site's worth of captures one by one, and the
  // workers of the syntax pass allocated them.
  std::vector<TPageCapture> captures_;
  std::unique_ptr<TTextPool> texts_;
};

}  // namespace tarvel
