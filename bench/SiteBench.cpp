// The whole check run as tarvel-check does it without its report: listing a
// site's folder tree, building the file list, the syntax pass and the link
// pass; on sites of 2,000 and 20,000 pages (10 links each), on one thread
// and on every core (jobs:0), in wall time and the CPU time of all threads.
//
// The peak resident set is the process's peak so far, so the runs go from
// the smallest up; run one size alone (--benchmark_filter) for its own peak.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "files/CheckRecords.h"
#include "files/CheckRun.h"
#include "files/FileList.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kLinksPerPage = 10;

struct SiteOnDisk {
  TempFolder folder;
  SiteSize size;
};

// Written at its first use, kept until the process ends.
const SiteOnDisk& Site(int32_t pages) {
  static std::map<int32_t, std::unique_ptr<SiteOnDisk>> sites;
  std::unique_ptr<SiteOnDisk>& site = sites[pages];
  if (!site) {
    site = std::make_unique<SiteOnDisk>();
    site->size = WriteSite(site->folder.Path(), pages, kLinksPerPage, 1);
  }
  return *site;
}

// range(0) pages; range(1) threads for the syntax pass, 0 for every core.
void BM_CheckRun(benchmark::State& state) {
  const SiteOnDisk& site = Site(static_cast<int32_t>(state.range(0)));
  const int32_t jobs = state.range(1) == 0 ? CoreCount() : static_cast<int32_t>(state.range(1));
  const TDataNode& tree = DataTree();
  TSilentProgress progress;
  for (auto _ : state) {
    TCheckRecords records("");
    TFileList list(tree, records);
    list.AddFileList(ListSiteFiles(site.folder.Path()));
    TCheckRun run(list, progress);
    run.LinkPositions = true;
    run.Execute(jobs);
  }
  state.SetBytesProcessed(state.iterations() * site.size.bytes);
  state.SetItemsProcessed(state.iterations() * site.size.pages);
  state.counters["links"] = static_cast<double>(site.size.links);
  state.counters["threads"] = jobs;
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.SetLabel("pages/s");
}
BENCHMARK(BM_CheckRun)
    ->ArgNames({"pages", "jobs"})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
