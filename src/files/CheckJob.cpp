#include "files/CheckJob.h"

#include <utility>

namespace tarvel {

TCheckJob::TCheckJob(std::unique_ptr<TDataNode> dataTree, const std::string& recordsFile)
    : dataTree_(std::move(dataTree)), records_(recordsFile), list_(*dataTree_, records_) {}

void TCheckJob::AddDefinitions(TDataNode& definitions) {
  // The settings hold no Checker node, so the definitions move in whole.
  definitions.FindNode("Checker")->SetParent(dataTree_.get());
}

bool TCheckJob::Run(TProgress& progress, TCheckSink& sink, int32_t jobs) {
  TCheckRun run(list_, progress);
  run.ChkLinks = Options.chkLinks;
  run.ChkSkip = Options.chkSkip;
  // The captures of the last run go with the next one.
  capture_ = std::make_unique<TRunCapture>(list_, Options.extras);
  return capture_->Run(run, sink, jobs);
}

}  // namespace tarvel
