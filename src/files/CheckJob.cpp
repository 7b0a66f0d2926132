#include "files/CheckJob.h"

#include <utility>

#include "files/RowsInOrder.h"

namespace tarvel {
namespace {

// Why a page failed, with the reason a failed open carries.
std::string FailureText(const std::exception& failure) {
  const auto* open = dynamic_cast<const E_THFile_FileIOError*>(&failure);
  if (open == nullptr || open->Detail.empty()) return failure.what();
  return std::string(failure.what()) + " (" + open->Detail + ")";
}

// The level the row's icon shows: 0 to 3, or 9 for none.
int32_t RowLevel(const TFileListRow& row) {
  return row.Icon >= riLevel0 && row.Icon <= riLevel3 ? row.Icon - riLevel0 : 9;
}

}  // namespace

TCheckJob::TCheckJob(std::unique_ptr<TDataNode> dataTree, const std::string& recordsFile)
    : dataTree_(std::move(dataTree)), records_(recordsFile), list_(*dataTree_, records_) {}

void TCheckJob::AddDefinitions(TDataNode& definitions) {
  // The settings hold no Checker node, so the definitions move in whole.
  definitions.FindNode("Checker")->SetParent(dataTree_.get());
}

TFinishedRow TCheckJob::Finished(int32_t row, const TPageCapture& capture,
                                 const TTextPool& texts) const {
  const TFileListRow& item = list_.Rows(row);
  const THTMLFile* page = item.Html();
  TFinishedRow finished{row, item, capture.analysed, capture.error, {}, capture.xhtml,
                        {},  {},   RowLevel(item), 0};
  if (capture.analysed) {
    finished.doctype = texts.Text(capture.doctype);
    if (Options.extras.otherLinks && page)
      finished.links = capture.otherLinks.With(page->LocalLinks);
  }
  if (page) {
    finished.messages = capture.Merge(page->Errors(), texts);
    finished.suppressed = page->SuppressedLinks + (capture.analysed ? page->SuppressedSyntax : 0);
  }
  return finished;
}

bool TCheckJob::Run(TProgress& progress, TCheckSink& sink, int32_t jobs) {
  TCheckRun run(list_, progress);
  run.ChkLinks = Options.chkLinks;
  run.ChkSkip = Options.chkSkip;
  run.LinkPositions = true;
  captures_.clear();
  captures_.resize(static_cast<size_t>(list_.Count()));
  texts_ = std::make_unique<TTextPool>();
  run.OnPageChecked = [this](int32_t row, THTMLFile& page) {
    captures_[row] = TPageCapture::Of(page, *texts_, Options.extras);
  };
  run.OnPageFailed = [this](int32_t row, THTMLFile&, const std::exception& failure) {
    captures_[row].error = FailureText(failure);
  };
  // Rows go to the sink as soon as their results are final, in list order.
  // Their captures stay: freeing them here, on whichever thread hands rows
  // over, would make both threads of the link pass queue for the heaps of
  // the workers that allocated them. The captures of the whole site were all
  // held at the end of the syntax pass anyway.
  TRowsInOrder handOver(list_.Count(), [&](int32_t row) {
    sink.RowFinished(Finished(row, captures_[row], *texts_));
    if (THTMLFile* page = list_.Rows(row).Html())
      page->FreeErrors();  // the link messages, handed over
  });
  // Link steps on several threads end out of order: a row is handed over
  // once it and every row before it are final.
  run.OnLinkStepDone = [&handOver](int32_t row) { handOver.MarkFinal(row); };
  const bool complete = run.Execute(jobs);
  handOver.Finish();
  return complete;
}

}  // namespace tarvel
