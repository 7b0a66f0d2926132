// What the tests of check jobs share: a job over given files, run into a
// sink with the built-in definitions.
#pragma once

#include <string>
#include <vector>

#include "defs/TextResources.h"
#include "files/CheckJob.h"

namespace tarvel {

// Lists `paths` in `job`, merges the definitions and runs on `jobs` threads.
inline bool RunCheckJob(TCheckJob& job, const std::vector<std::string>& paths, TCheckSink& sink,
                        int32_t jobs) {
  job.List().AddFileList(paths);
  TDataNode definitions("");
  definitions.SetText(TextResourceCheckers());
  job.AddDefinitions(definitions);
  TSilentProgress progress;
  return job.Run(progress, sink, jobs);
}

}  // namespace tarvel
