#include "files/RunCapture.h"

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

TRunCapture::TRunCapture(const TFileList& list, TPageCapture::Extras extras)
    : list_(list), extras_(extras) {}

TRunCapture::~TRunCapture() = default;

TFinishedRow TRunCapture::Finished(int32_t row, const TPageCapture& capture,
                                   const THErrors* links) const {
  const TFileListRow& item = list_.Rows(row);
  const THTMLFile* page = item.Html();
  TFinishedRow finished{
      row, item,         capture.analysed, capture.error, {}, capture.xhtml, {}, {}, RowLevel(item),
      0,   capture.sheet};
  if (capture.analysed) {
    finished.doctype = texts_->Text(capture.doctype);
    if (extras_.otherLinks && page) finished.links = capture.otherLinks.With(page->LocalLinks);
  }
  // A style sheet's capture holds its link messages.
  finished.messages = capture.Merge(links, *texts_);
  if (page)
    finished.suppressed = page->SuppressedLinks + (capture.analysed ? page->SuppressedSyntax : 0);
  return finished;
}

bool TRunCapture::Run(TCheckRun& run, TCheckSink& sink, int32_t jobs) {
  run.LinkPositions = true;
  captures_.clear();
  captures_.resize(static_cast<size_t>(list_.Count()));
  texts_ = std::make_unique<TTextPool>();
  run.OnPageChecked = [this](int32_t row, THTMLFile& page) {
    captures_[row] = TPageCapture::Of(page, *texts_, extras_);
  };
  run.OnSheetChecked = [this](int32_t row, const THErrors& messages, const std::string& text) {
    captures_[row] = TPageCapture::OfSheet(messages, text, *texts_, extras_);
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
    THTMLFile* page = list_.Rows(row).Html();
    sink.RowFinished(Finished(row, captures_[row], page ? page->Errors() : nullptr));
    if (page) page->FreeErrors();  // the link messages, handed over
  });
  // Link steps on several threads end out of order: a row is handed over
  // once it and every row before it are final.
  run.OnLinkStepDone = [&handOver](int32_t row) { handOver.MarkFinal(row); };
  const bool complete = run.Execute(jobs);
  handOver.Finish();
  run.OnPageChecked = nullptr;
  run.OnSheetChecked = nullptr;
  run.OnPageFailed = nullptr;
  run.OnLinkStepDone = nullptr;
  return complete;
}

void TRunCapture::HandOverPage(int32_t row, TCheckSink& sink) {
  if (!texts_) texts_ = std::make_unique<TTextPool>();
  const THTMLFile* page = list_.Rows(row).Html();
  TPageCapture capture;
  if (page != nullptr && page->Parser() != nullptr && page->Errors() != nullptr &&
      page->Page.Text != nullptr)
    capture = TPageCapture::Of(*page, *texts_, extras_);
  sink.RowFinished(Finished(row, capture, nullptr));
}

}  // namespace tarvel
