// What the tests of check jobs share: a progress that shows nothing, and a
// job over given files, run into a sink with the built-in definitions.
#pragma once

#include <string>
#include <vector>

#include "defs/TextResources.h"
#include "files/CheckJob.h"

namespace tarvel {

class SilentProgress : public TProgress {
 public:
  void Begin(std::string_view, std::string_view, int32_t, int32_t) override {}
  void Step(int32_t, int32_t) override {}
  bool CancelRequested() override { return false; }
  void End() override {}
};

// Lists `paths` in `job`, merges the definitions and runs on `jobs` threads.
inline bool RunCheckJob(TCheckJob& job, const std::vector<std::string>& paths, TCheckSink& sink,
                        int32_t jobs) {
  job.List().AddFileList(paths);
  TDataNode definitions("");
  definitions.SetText(TextResourceCheckers());
  job.AddDefinitions(definitions);
  SilentProgress progress;
  return job.Run(progress, sink, jobs);
}

}  // namespace tarvel
