// The problems window with 100,000 messages: filling it after a run (the
// window open, as after F9), and, on the filled window, a sort by a column
// and a change of the level filter. Each figure is the time until the
// window has painted. The messages are made in the process, 100 a page on
// 1,000 pages of 20 folders, of every level. Runs on the platform
// QT_QPA_PLATFORM names (offscreen when there is no display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "app/ProblemsModel.h"
#include "app/ProblemsWindow.h"
#include "app/SiteView.h"
#include "app/TFormTarvMain.h"
#include "BenchSupport.h"
#include "files/MessageCatalogue.h"

namespace tarvel::bench {
namespace {

constexpr int32_t kPages = 1000;
constexpr int32_t kMessagesPerPage = 100;

// A window whose list holds kPages pages (none on disk: nothing reads them).
std::unique_ptr<TFormTarvMain> WindowWithPages(const std::string& folder) {
  auto window = std::make_unique<TFormTarvMain>();
  std::vector<std::string> paths;
  for (int32_t i = 0; i < kPages; ++i)
    paths.push_back(folder + "/d" + std::to_string(i % 20) + "/page" + std::to_string(i) + ".html");
  window->FileList().AddFileList(paths);
  return window;
}

// kMessagesPerPage messages of each page, the rows of the catalogue in turn.
TSiteFindings Findings(const TFileList& list) {
  const auto catalogue = MessageCatalogue();
  TSiteFindings findings;
  std::vector<TReportedMessage> messages;
  for (int32_t row = 0; row < list.Count(); ++row) {
    messages.clear();
    for (int32_t i = 0; i < kMessagesPerPage; ++i) {
      const TMessageDef* def = catalogue[static_cast<size_t>(row + i) % catalogue.size()];
      messages.push_back({def, def->text, i * 40, 5, {i + 1, 3}, {i + 1, 8}, {}});
    }
    findings.RowFinished(
        {row, list.Rows(row), true, {}, "HTML 4.01 Strict", false, {}, messages, 1, 0});
  }
  return findings;
}

struct Filled {
  TempFolder home, site;
  std::unique_ptr<TFormTarvMain> window;
  TProblemsWindow* problems = nullptr;

  Filled() {
    ::setenv("TARVEL_HOME", home.Path().c_str(), 1);
    window = WindowWithPages(site.Path());
    window->show();
    window->ShowProblems();
    problems = &window->Problems();
    QApplication::processEvents();
  }
  void Paint() {
    problems->View()->repaint();
    QApplication::processEvents();
  }
};

void BM_FillProblems(benchmark::State& state) {
  Filled filled;
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TSiteFindings findings = Findings(filled.window->FileList());
    state.ResumeTiming();
    filled.window->Site().TakeFindings(std::move(findings));  // the window follows
    filled.Paint();
    rows = filled.problems->Model()->rowCount();
  }
  state.counters["messages"] = static_cast<double>(rows);
}
BENCHMARK(BM_FillProblems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortProblems(benchmark::State& state) {
  Filled filled;
  filled.window->Site().TakeFindings(Findings(filled.window->FileList()));
  int column = 0;
  for (auto _ : state) {
    column = column == TProblemsModel::colText ? TProblemsModel::colKey : TProblemsModel::colText;
    filled.problems->View()->sortByColumn(column, Qt::AscendingOrder);
    filled.Paint();
  }
  state.counters["messages"] = static_cast<double>(filled.problems->Model()->rowCount());
}
BENCHMARK(BM_SortProblems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterProblemsByLevel(benchmark::State& state) {
  Filled filled;
  filled.window->Site().TakeFindings(Findings(filled.window->FileList()));
  QComboBox* levels = filled.problems->LevelBox();
  int index = 0;
  for (auto _ : state) {
    index = index == 1 ? 0 : 1;  // all levels, then levels 0 to 2
    levels->setCurrentIndex(index);
    emit levels->activated(index);
    filled.Paint();
  }
}
BENCHMARK(BM_FilterProblemsByLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarvel::bench
