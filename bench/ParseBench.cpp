// How fast pages are cut into tokens, and parsed and validated as the check
// run does it, per document type; with everyday pages of about 5 KB. HTML5
// pages against HTML 4.01 ones show the time per byte of the two paths.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "defs/IniFile.h"
#include "files/PageCheck.h"
#include "parse/HBaseParser.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kPagesPerSet = 32;
constexpr size_t kPageSize = 5000;

// `kPagesPerSet` pages of one document type, or of all types in turn.
std::vector<SourceText> PageSet(std::optional<DocKind> kind) {
  std::vector<SourceText> pages;
  for (int32_t i = 0; i < kPagesPerSet; ++i) {
    const DocKind pageKind = kind.value_or(static_cast<DocKind>(i % kDocKindCount));
    pages.push_back(std::make_shared<const std::string>(BuildPage(pageKind, i + 1, kPageSize)));
  }
  return pages;
}

int64_t TotalBytes(const std::vector<SourceText>& pages) {
  int64_t bytes = 0;
  for (const SourceText& page : pages) bytes += static_cast<int64_t>(page->size());
  return bytes;
}

// Whether the tree builder has the tokenizer read the element's content as
// raw text.
bool IsRawTextElement(std::string_view name) {
  return SameText(name, "script") || SameText(name, "style");
}

// The tokenizer alone, told about raw-text elements as the tree builder
// tells it.
int64_t CountTokens(const SourceText& text) {
  THErrors errors;
  THBaseParser parser(text, errors);
  int64_t tokens = 0;
  for (THTokenKind kind = parser.Next(); kind != mtEnd; kind = parser.Next()) {
    ++tokens;
    if (kind == mtTagName && IsRawTextElement(parser.TokenView())) parser.SetRawTextPending();
  }
  return tokens;
}

void BM_Tokenize(benchmark::State& state) {
  const std::vector<SourceText> pages = PageSet(std::nullopt);
  int64_t tokens = 0;
  for (auto _ : state)
    for (const SourceText& page : pages) tokens += CountTokens(page);
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
  state.SetItemsProcessed(tokens);
  state.SetLabel("tokens/s");
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

void BM_CheckPage(benchmark::State& state) {
  const auto kind = static_cast<DocKind>(state.range(0));
  const std::vector<SourceText> pages = PageSet(kind);
  const TDataNode& tree = DataTree();
  THRuleBook book;  // as a check run reads the rules: once
  int64_t messages = 0;
  for (auto _ : state) {
    messages = 0;
    for (const SourceText& page : pages)
      messages += CheckPageText(page, tree, {}, &book).Errors->Count();
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
  state.SetItemsProcessed(state.iterations() * kPagesPerSet);
  state.counters["messages/page"] = static_cast<double>(messages) / kPagesPerSet;
  state.SetLabel(std::string(DocKindName(kind)) + ", pages/s");
}
BENCHMARK(BM_CheckPage)->DenseRange(0, kDocKindCount - 1)->Unit(benchmark::kMillisecond);

// The tree builder alone, without the validation: for HTML5 pages the
// library's tree construction and the mapping of its tree, against the
// HTML 4 tree builder on the same kind of page.
void BM_BuildTree(benchmark::State& state) {
  const auto kind = static_cast<DocKind>(state.range(0));
  const std::vector<SourceText> pages = PageSet(kind);
  THParserOptions options;
  options.Html5 = true;
  for (auto _ : state) {
    for (const SourceText& page : pages) {
      THElement root(page, nkRoot);
      THErrors errors;
      THParser parser(page, &root, options, errors, DataTree());
      parser.Parse();
      benchmark::DoNotOptimize(parser.Nodes().size());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(pages));
  state.SetLabel(std::string(DocKindName(kind)));
}
BENCHMARK(BM_BuildTree)
    ->Arg(static_cast<int>(DocKind::kStrict))
    ->Arg(static_cast<int>(DocKind::kHtml5))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
