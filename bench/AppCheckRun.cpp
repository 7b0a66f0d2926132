// F9 in the desktop program against tarvel-check on the same site and with
// the same number of jobs, in wall time, and how well the window answers
// meanwhile: the longest gap between two ticks of a 1 ms probe timer on the
// window's thread, from just before F9 to just after it (the definitions
// merged at the first run included). Each run uses a fresh window, as each
// tarvel-check is a fresh process. Prints one line per run and the medians.
//
//   tarvel_bench_app_check SITE [--jobs N] [--runs R] [--checker PATH]
//
// SITE is a folder such as bench/gen_site.py makes; the window is drawn
// off screen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "app/CheckCommands.h"
#include "app/TFormTarvMain.h"

namespace tarvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

struct Options {
  std::string site;
  int32_t jobs = CoreCount();
  int runs = 3;
  std::string checker = TARVEL_CHECK_PATH;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--jobs" && hasValue)
      options.jobs = std::max(1, std::atoi(argv[++i]));
    else if (argument == "--runs" && hasValue)
      options.runs = std::max(1, std::atoi(argv[++i]));
    else if (argument == "--checker" && hasValue)
      options.checker = argv[++i];
    else if (options.site.empty() && argument[0] != '-')
      options.site = argument;
    else
      return false;
  }
  return !options.site.empty();
}

// tarvel-check's wall time, its report thrown away.
double CheckerSeconds(const Options& options) {
  const std::string command = "'" + options.checker + "' --jobs " + std::to_string(options.jobs) +
                              " '" + options.site + "' >/dev/null 2>&1";
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) == -1) std::fprintf(stderr, "cannot run %s\n", command.c_str());
  return Seconds(Clock::now() - start);
}

struct WindowRun {
  double seconds = 0;
  double longestGapMs = 0;
  int ticks = 0;
};

// F9 on a fresh window holding the site's files.
WindowRun WindowSeconds(const Options& options, const std::vector<std::string>& files) {
  TFormTarvMain window;
  window.show();
  window.FileList().AddFileList(files);
  window.Check().Jobs = options.jobs;
  QApplication::processEvents();

  WindowRun run;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  Clock::time_point lastTick;
  Clock::duration longest{};
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - lastTick);
    lastTick = now;
    ++run.ticks;
  });
  probe.start(1);
  const Clock::time_point start = Clock::now();
  lastTick = start;
  window.RunAction(TActionId::CheckExecute);
  const Clock::time_point end = Clock::now();
  probe.stop();
  run.seconds = Seconds(end - start);
  run.longestGapMs = 1000 * Seconds(std::max(longest, end - lastTick));
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  using namespace tarvel::bench;
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s SITE [--jobs N] [--runs R] [--checker PATH]\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const TempFolder home;  // settings and records of the window's own
  ::setenv("TARVEL_HOME", home.Path().c_str(), 1);
  QApplication app(argc, argv);
  const std::vector<std::string> files = ListSiteFiles(options.site);
  std::printf("%zu files, %d jobs\n", files.size(), options.jobs);
  std::printf("run  tarvel-check s  F9 s  ratio  longest gap ms  probe ticks\n");
  std::vector<double> checker, window, ratio, gap;
  for (int i = 1; i <= options.runs; ++i) {
    checker.push_back(CheckerSeconds(options));
    const WindowRun run = WindowSeconds(options, files);
    window.push_back(run.seconds);
    ratio.push_back(run.seconds / checker.back());
    gap.push_back(run.longestGapMs);
    std::printf("%3d  %14.3f  %4.3f  %5.2f  %14.1f  %11d\n", i, checker.back(), run.seconds,
                ratio.back(), run.longestGapMs, run.ticks);
  }
  std::printf(
      "median  tarvel-check %.3f s  F9 %.3f s  ratio %.2f  longest gap %.1f ms (worst %.1f)\n",
      Median(checker), Median(window), Median(ratio), Median(gap),
      *std::max_element(gap.begin(), gap.end()));
  return 0;
}
