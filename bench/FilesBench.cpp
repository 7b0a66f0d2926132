// How fast the file-level work of a check run goes on a site of a few
// thousand pages: the link pass, the check records (write, read, and the
// restore of every page when the list is built), and listing a folder tree
// that holds symbolic-link loops.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "files/CheckRecords.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"
#include "files/ListFilesUp.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kSitePages = 3000;
constexpr int32_t kLinksPerPage = 10;

// A site in a temporary folder, listed and through the syntax pass.
struct CheckedSite {
  CheckedSite()
      : size(WriteSite(folder.Path(), kSitePages, kLinksPerPage, 1)),
        files(ListSiteFiles(folder.Path())),
        checked(files) {}

  TempFolder folder;
  SiteSize size;
  std::vector<std::string> files;
  CheckedList checked;
};

CheckedSite& Site() {
  static CheckedSite site;
  return site;
}

void BM_CheckLinks(benchmark::State& state) {
  CheckedSite& site = Site();
  TFileList& list = site.checked.List();
  int64_t links = 0;
  for (auto _ : state) {
    for (int32_t row = 0; row < list.Count(); ++row) {
      THTMLFile* page = list.Rows(row).Html();
      if (page == nullptr) continue;
      page->NewErrors();
      page->CheckLinks(list, true);
      links += static_cast<int64_t>(page->LocalLinks.size());
    }
  }
  state.SetItemsProcessed(links);
  state.counters["pages"] = static_cast<double>(site.size.pages);
  state.SetLabel("links/s");
}
BENCHMARK(BM_CheckLinks)->Unit(benchmark::kMillisecond);

int64_t FileSize(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

void BM_WriteRecords(benchmark::State& state) {
  CheckedSite& site = Site();
  const TempFolder folder;
  const std::string file = folder.Path() + "/tarvel.lst";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    TCheckRecords records(file);
    records.Load();
    state.ResumeTiming();
    records.Write(site.checked.List(), kSitePages);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
  state.SetItemsProcessed(state.iterations() * site.size.pages);
  state.SetLabel("records/s");
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

// The record file of the checked site.
std::string WrittenRecords(const TempFolder& folder) {
  const std::string file = folder.Path() + "/tarvel.lst";
  TCheckRecords records(file);
  records.Load();
  records.Write(Site().checked.List(), kSitePages);
  return file;
}

void BM_LoadRecords(benchmark::State& state) {
  const TempFolder folder;
  const std::string file = WrittenRecords(folder);
  for (auto _ : state) {
    TCheckRecords records(file);
    records.Load();
    benchmark::DoNotOptimize(records.RecordTree().Count());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(file));
  state.SetItemsProcessed(state.iterations() * Site().size.pages);
  state.SetLabel("records/s");
}
BENCHMARK(BM_LoadRecords)->Unit(benchmark::kMillisecond);

// Building the file list of the site, without records (0) and with every
// page restored from them (1): the start of a run.
void BM_AddFileList(benchmark::State& state) {
  const TempFolder folder;
  const std::string file = state.range(0) != 0 ? WrittenRecords(folder) : "";
  const std::vector<std::string>& files = Site().files;
  int32_t restored = 0;
  for (auto _ : state) {
    TCheckRecords records(file);
    TFileList list(DataTree(), records);
    list.AddFileList(files);
    restored = 0;
    for (int32_t row = 0; row < list.Count(); ++row)
      restored += list.Rows(row).StateIcon == siRestored ? 1 : 0;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
  state.counters["restored"] = restored;
  state.SetLabel(state.range(0) != 0 ? "with records, files/s" : "files/s");
}
BENCHMARK(BM_AddFileList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A tree of `files` empty files, 100 a folder, whose every folder also holds
// a link to its parent and the top one a link to itself.
void WriteLoopedTree(const std::string& top, int32_t files) {
  namespace fs = std::filesystem;
  fs::create_directory_symlink(".", top + "/self");
  for (int32_t i = 0; i < files; ++i) {
    const std::string folder =
        top + "/d" + std::to_string(i / 1000) + "/e" + std::to_string(i / 100 % 10);
    if (i % 100 == 0) {
      fs::create_directories(folder);
      fs::create_directory_symlink("..", folder + "/up");
    }
    WriteFile(folder + "/f" + std::to_string(i) + ".html", "");
  }
}

void BM_ListFilesWithLoops(benchmark::State& state) {
  const TempFolder folder;
  WriteLoopedTree(folder.Path(), static_cast<int32_t>(state.range(0)));
  std::vector<std::string> listed;
  for (auto _ : state) ListFiles(folder.Path(), listed, true, true, true);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(listed.size()));
  state.counters["entries"] = static_cast<double>(listed.size());
  state.SetLabel("entries/s");
}
BENCHMARK(BM_ListFilesWithLoops)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
