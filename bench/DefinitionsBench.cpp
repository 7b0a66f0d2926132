// How long merging the built-in checker definitions into a tree takes; the
// check run does it once, before its first page.
#include <benchmark/benchmark.h>

#include "defs/DataNode.h"
#include "defs/TextResources.h"

namespace tarvel {
namespace {

// Counts `node` itself too, so a leaf gives 1 and the caller subtracts 1 for its root.
int64_t CountNodes(const TDataNode& node) {
  int64_t count = 1;
  for (int32_t i = 0; i < node.Count(); ++i) count += CountNodes(*node.Items(i));
  return count;
}

void BM_MergeCheckerDefinitions(benchmark::State& state) {
  const std::string_view text = TextResourceCheckers();
  int64_t nodes = 0;
  for (auto _ : state) {
    // A new root each time, since merging into a filled tree would be different work. Its
    // destruction falls after ResumeTiming and so is timed; the count is not.
    TDataNode root("Root");
    root.SetText(text);
    state.PauseTiming();
    nodes = CountNodes(root) - 1;
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MergeCheckerDefinitions)->Unit(benchmark::kMillisecond);

void BM_WriteCheckerDefinitions(benchmark::State& state) {
  TDataNode root("Root");
  root.SetText(TextResourceCheckers());
  for (auto _ : state) benchmark::DoNotOptimize(root.Text());
  // The rate is reckoned on the size of the built-in text, not on that of the text written.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(TextResourceCheckers().size()));
}
BENCHMARK(BM_WriteCheckerDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel

BENCHMARK_MAIN();
