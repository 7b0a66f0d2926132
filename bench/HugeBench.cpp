// Huge and hostile pages, each at two sizes ten times apart, so that the
// figures show whether the work grows linearly: deep nesting, a page of tens
// of megabytes, a hundred thousand ids, a hundred thousand links, HTML5
// tables of a hundred thousand spanning cells; and the
// editor's replace-all on pages of 1 and 10 MB, an everyday one and one that
// holds a near match of a long pattern at every byte.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "files/HHtmlFile.h"
#include "files/PageCheck.h"
#include "parse/TextSearch.h"

namespace tarvel::bench {
namespace {

constexpr std::string_view kStrictStart =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
    "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
    "<title>t</title>\r\n<body>\r\n";

// Parses and validates `text` as the syntax pass does; `items`, unless
// empty, are what the page holds `state.range(0)` of.
void CheckText(benchmark::State& state, std::string text, std::string_view items = {}) {
  const SourceText source = std::make_shared<const std::string>(std::move(text));
  const TDataNode& tree = DataTree();
  // Once untimed: the first check of a huge page also pays for growing the
  // heap (page faults), several times the steady cost, at either size.
  int32_t messages = CheckPageText(source, tree).Errors->Count();
  for (auto _ : state) messages = CheckPageText(source, tree).Errors->Count();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source->size()));
  state.counters["messages"] = messages;
  if (items.empty()) return;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::string(items) + "/s");
}

void BM_NestedUnclosed(benchmark::State& state) {
  std::string text(kStrictStart);
  for (int64_t i = 0; i < state.range(0); ++i) text += "<div>";
  CheckText(state, std::move(text), "elements");
}
BENCHMARK(BM_NestedUnclosed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every tenth id repeats an earlier one.
void BM_ManyIds(benchmark::State& state) {
  std::string text(kStrictStart);
  for (int64_t i = 0; i < state.range(0); ++i)
    text += "<div id=\"d" + std::to_string(i % 10 == 9 ? i / 2 : i) + "\">x</div>\r\n";
  CheckText(state, std::move(text), "ids");
}
BENCHMARK(BM_ManyIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BigPage(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  CheckText(state, BuildPage(DocKind::kStrict, 1, size));
}
BENCHMARK(BM_BigPage)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// HTML5 tables whose spans would make a grid of billions of slots: a first
// row of cells reaching down the whole table over rows of one cell each
// (every row skips all the covered columns), and rows of cells 1000
// columns wide. The table model keeps runs of columns, not slots.
void BM_Html5TallSpans(benchmark::State& state) {
  const int64_t cells = state.range(0) / 2;
  std::string text = "<!DOCTYPE html>\n<title>t</title>\n<table><tr>";
  for (int64_t i = 0; i < cells; ++i) text += "<td rowspan=65534>x";
  for (int64_t i = 0; i < cells; ++i) text += "<tr><td>y";
  CheckText(state, std::move(text) + "</table>", "cells");
}
BENCHMARK(BM_Html5TallSpans)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Html5WideSpans(benchmark::State& state) {
  std::string text = "<!DOCTYPE html>\n<title>t</title>\n<table>";
  for (int64_t i = 0; i < state.range(0); ++i) text += (i % 100 == 0 ? "<tr>" : "") + std::string("<td colspan=1000>x");
  CheckText(state, std::move(text) + "</table>", "cells");
}
BENCHMARK(BM_Html5WideSpans)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Many links to the 50 pages of a small site: mostly to their anchors, one
// in 20 to a missing anchor, one in 20 to a missing file.
std::vector<std::string> SiteLinks(int64_t count) {
  std::vector<std::string> links;
  for (int64_t i = 0; i < count; ++i) {
    std::string link = "p";
    link += std::to_string(i % 50) + ".html#";
    if (i % 20 == 0)
      link = "nofile.html";
    else if (i % 20 == 1)
      link += "nosuch";
    else
      link += "sec" + std::to_string(1 + i % kMinHeadings);
    links.push_back(std::move(link));
  }
  return links;
}

// The small site with links.html beside it, holding `links` links; its files.
std::vector<std::string> WriteLinkedSite(const std::string& folder, int64_t links) {
  WriteSite(folder, 50, 10, 2);
  WriteFile(folder + "/links.html", BuildPage(DocKind::kStrict, 1, 0, SiteLinks(links)));
  return ListSiteFiles(folder);
}

class LinkedPage {
 public:
  explicit LinkedPage(int64_t links) : site_(WriteLinkedSite(folder_.Path(), links)) {}

  TFileList& List() { return site_.List(); }
  THTMLFile& Page() {
    for (int32_t row = 0; row < List().Count(); ++row)
      if (List().Rows(row).Record->Name() == "links.html") return *List().Rows(row).Html();
    throw std::logic_error("links.html is not listed");
  }

 private:
  TempFolder folder_;
  CheckedList site_;
};

void BM_ManyLinksInOnePage(benchmark::State& state) {
  LinkedPage linked(state.range(0));
  THTMLFile& page = linked.Page();
  for (auto _ : state) {
    page.NewErrors();
    page.CheckLinks(linked.List(), true);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.LocalLinks.size()));
  state.counters["messages"] = page.Errors()->Count();
  state.SetLabel("links/s");
}
BENCHMARK(BM_ManyLinksInOnePage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Replaces every "<p>" (whole words, case folded) of an everyday page, or a
// pattern of 1,000 "a" and a "b" in a page of "a" only.
void BM_ReplaceAll(benchmark::State& state) {
  const bool hostile = state.range(1) != 0;
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string page =
      hostile ? std::string(size, 'a') : BuildPage(DocKind::kTransitional, 9, size);
  const TTextSearch search(hostile ? std::string(1000, 'a') + "b" : "<P>", {false, true});
  size_t count = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(search.ReplaceAll(page, {0, page.size()}, "<div>", count));
  state.counters["replaced"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ReplaceAll)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"MB", "hostile"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
