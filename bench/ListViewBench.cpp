// Adding a folder through the desktop program's add-folder command and
// showing the sorted list: a fresh main window each time, the folder listed
// recursively, its files added and sorted, the list view painted. Runs on
// the platform QT_QPA_PLATFORM names (offscreen when there is no display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/ListCommands.h"
#include "app/TFormTarvMain.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kFilesPerFolder = 200;
constexpr const char* kNames[] = {"page", "Index", "notes", "photo", "data"};
constexpr const char* kExtensions[] = {".html", ".htm", ".txt", ".png", ""};

// `count` empty files in folders of kFilesPerFolder, of every kind, their
// names not in the list's order.
void WriteFolder(const std::string& folder, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t kind = (i * 7) % 5;
    WriteFile(folder + "/d" + std::to_string((i * 31) % (count / kFilesPerFolder + 1)) + "/" +
                  kNames[kind] + std::to_string(count - i) + kExtensions[kind],
              "");
  }
}

void BM_AddFolderAndShowList(benchmark::State& state) {
  const TempFolder home, site;
  ::setenv("TARVEL_HOME", home.Path().c_str(), 1);
  WriteFolder(site.Path(), static_cast<int32_t>(state.range(0)));
  int32_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<TFormTarvMain>();
    window->show();
    QApplication::processEvents();
    state.ResumeTiming();
    window->List().AddFolderPath(site.Path());
    window->ListView1->repaint();
    QApplication::processEvents();
    state.PauseTiming();
    rows = window->FileList().Count();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AddFolderAndShowList)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarvel::bench
