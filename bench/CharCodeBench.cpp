// How fast a page's character code is detected and its bytes turned into the
// editing form and back, and how fast a page file loads, per code; with
// everyday pages of about 5 KB, as a site's files are read one by one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "files/CharCode.h"
#include "files/HFile.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kPagesPerSet = 32;

TCharCode CodeOf(const benchmark::State& state) {
  return kPageCodes[static_cast<size_t>(state.range(0))];
}

// The pages in the editing form, announcing `code`.
std::vector<std::string> EditingForms(TCharCode code) {
  std::vector<std::string> pages;
  for (int32_t i = 0; i < kPagesPerSet; ++i)
    pages.push_back(
        BuildPage(static_cast<DocKind>(i % kDocKindCount), i + 1, 5000, {}, CharsetName(code)));
  return pages;
}

std::vector<std::string> FileBytes(TCharCode code) {
  std::vector<std::string> files;
  for (const std::string& page : EditingForms(code)) files.push_back(EncodeText(page, code));
  return files;
}

int64_t TotalBytes(const std::vector<std::string>& texts) {
  int64_t bytes = 0;
  for (const std::string& text : texts) bytes += static_cast<int64_t>(text.size());
  return bytes;
}

void Finish(benchmark::State& state, const std::vector<std::string>& inputs) {
  state.SetBytesProcessed(state.iterations() * TotalBytes(inputs));
  state.SetItemsProcessed(state.iterations() * kPagesPerSet);
  state.SetLabel(std::string(CharsetName(CodeOf(state))) + ", pages/s");
}

void BM_DetectCharCode(benchmark::State& state) {
  const std::vector<std::string> files = FileBytes(CodeOf(state));
  for (auto _ : state)
    for (const std::string& bytes : files) benchmark::DoNotOptimize(DetectCharCode(bytes));
  Finish(state, files);
}
BENCHMARK(BM_DetectCharCode)->DenseRange(0, std::size(kPageCodes) - 1);

void BM_DecodeText(benchmark::State& state) {
  const TCharCode code = CodeOf(state);
  const std::vector<std::string> files = FileBytes(code);
  for (auto _ : state)
    for (const std::string& bytes : files) benchmark::DoNotOptimize(DecodeText(bytes, code));
  Finish(state, files);
}
BENCHMARK(BM_DecodeText)->DenseRange(0, std::size(kPageCodes) - 1);

void BM_EncodeText(benchmark::State& state) {
  const TCharCode code = CodeOf(state);
  const std::vector<std::string> pages = EditingForms(code);
  for (auto _ : state)
    for (const std::string& text : pages) benchmark::DoNotOptimize(EncodeText(text, code));
  Finish(state, pages);
}
BENCHMARK(BM_EncodeText)->DenseRange(0, std::size(kPageCodes) - 1);

// All that loading a page does: reading the file, deciding its code and line
// breaks, making the editing form and telling whether a save would give the
// bytes back. The files have LF line breaks, as most have.
void BM_LoadPage(benchmark::State& state) {
  const TempFolder folder;
  std::vector<std::string> files, paths;
  for (const std::string& bytes : FileBytes(CodeOf(state))) {
    files.push_back(ConvertLineBreak(bytes, lbLF));
    paths.push_back(folder.Path() + "/page" + std::to_string(paths.size()) + ".html");
    WriteFile(paths.back(), files.back());
  }
  for (auto _ : state) {
    for (const std::string& path : paths) {
      THTextFile file(path);
      file.Load();
      benchmark::DoNotOptimize(file.RoundTrip());
    }
  }
  Finish(state, files);
}
BENCHMARK(BM_LoadPage)->DenseRange(0, std::size(kPageCodes) - 1);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
