// The source editor on large pages, in the desktop program's own window:
// opening a 10 MB page with wrapping on until it is drawn (aim: 1 s); a
// keystroke in a 6 MB page of one line until it is drawn (aim: 100 ms);
// F9 on an open 20 MB page, with its messages shown, and the first
// keystroke after it (aim: 200 ms beyond the check); the same on a 20 MB
// page of one line. Prints the times; not
// a Google Benchmark, since it needs a QApplication.
//
//   tarvel_bench_editor [--keys K]
//
// Measure on a display (a virtual one will do: Xvfb): off screen, Qt skips
// the layout and drawing that these figures are about.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/CheckCommands.h"
#include "app/EditorTabs.h"
#include "app/MainActions.h"
#include "app/MainSettings.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/TFormTarvMain.h"
#include "defs/RegMng.h"
#include "files/FileList.h"

namespace tarvel::bench {
namespace {

// A page of `megabytes`, or the same text as one line.
std::string LargePage(int megabytes, bool oneLine) {
  std::string page = BuildPage(DocKind::kTransitional, 35, static_cast<size_t>(megabytes) << 20);
  if (oneLine)
    std::replace_if(
        page.begin(), page.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return page;
}

// Lets the window take every event waiting, its drawing included.
void Settle(TFormTarvMain& window) {
  QApplication::processEvents();
  if (TSourceEditor* editor = window.Editors().ShownEditor()) editor->viewport()->repaint();
  QApplication::processEvents();
}

int32_t RowOf(TFormTarvMain& window, const std::string& path) {
  for (int32_t row = 0; row < window.FileList().Count(); ++row)
    if (window.FileList().Rows(row).Record->FileName == path) return row;
  return -1;
}

// Opens `path` as the list's open command does, until it is drawn; prints
// the part before the first drawing.
double Open(TFormTarvMain& window, const std::string& path) {
  return Milliseconds([&] {
    std::printf("  (opened in %.0f ms)\n",
                Milliseconds([&] { window.Editors().OpenSource(RowOf(window, path)); }));
    Settle(window);
  });
}

// A letter typed at the caret, until it is drawn.
std::vector<double> Keystrokes(TFormTarvMain& window, int keys) {
  std::vector<double> times;
  TSourceEditor* editor = window.Editors().ShownEditor();
  for (int i = 0; i < keys; ++i) {
    times.push_back(Milliseconds([&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(editor, &press);
      Settle(window);
    }));
  }
  return times;
}

// The longest the window goes without taking its events while it is left
// alone for `seconds` (the editor wraps and colours the rest meanwhile).
double LongestStall(int seconds) {
  QElapsedTimer left;
  left.start();
  double longest = 0;
  while (left.elapsed() < seconds * 1000)
    longest = std::max(longest, Milliseconds([] { QApplication::processEvents(); }));
  return longest;
}

void Report(const char* what, double ms) { std::printf("%-34s %8.0f ms\n", what, ms); }

// The check of `path` as F9 runs it, with nothing shown; the second of two
// runs, the definitions loaded.
double CheckAlone(TFormTarvMain& window, const std::string& path) {
  const int32_t row = RowOf(window, path);
  window.Check().ExecuteOnPage(row);
  return Milliseconds([&] { window.Check().ExecuteOnPage(row); });
}

// The check alone, then F9 on the page `path` shown until its messages are
// drawn, the longest the window then goes without taking its events, and
// keystrokes after it.
void CheckAndType(TFormTarvMain& window, const std::string& path, const std::string& page,
                  int keys) {
  Report("check alone, nothing drawn", CheckAlone(window, path));
  Report(("F9 on " + page + ", messages drawn").c_str(), Milliseconds([&] {
           window.RunAction(TActionId::CheckExecute);
           Settle(window);
         }));
  Report("  longest stall in the next 3 s", LongestStall(3));
  Report("  first keystroke after F9", Keystrokes(window, 1).front());
  ReportTimes("  later keystrokes", Keystrokes(window, keys));
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  using namespace tarvel;
  using namespace tarvel::bench;
  int keys = 10;
  if (argc == 3 && std::strcmp(argv[1], "--keys") == 0) keys = std::max(1, std::atoi(argv[2]));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tarvel-bench-editor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "home");
  ::setenv("TARVEL_HOME", (folder / "home").c_str(), 1);
  QApplication app(argc, argv);
  std::printf("platform: %s\n", qPrintable(QApplication::platformName()));
  const std::string large = (folder / "large.html").string();
  const std::string oneLine = (folder / "one-line.html").string();
  const std::string huge = (folder / "huge.html").string();
  const std::string hugeLine = (folder / "huge-line.html").string();
  WriteFile(large, LargePage(10, false));
  WriteFile(oneLine, LargePage(6, true));
  WriteFile(huge, LargePage(20, false));
  WriteFile(hugeLine, LargePage(20, true));
  {
    TFormTarvMain window;
    window.Settings().RegManager1().Filer("AutoChkOpen").WriteBool(false);
    window.Actions().Get(TActionId::ChkSkip)->setChecked(false);  // F9 checks unchanged pages too
    window.resize(1024, 768);
    window.show();
    window.FileList().AddFileList({large, oneLine, huge, hugeLine});
    Settle(window);

    Report("open 10 MB, wrapped, drawn", Open(window, large));
    Report("  longest stall in the next 3 s", LongestStall(3));
    Report("open 6 MB one line, drawn", Open(window, oneLine));
    std::vector<double> typed = Keystrokes(window, keys);
    ReportTimes("keystroke in 6 MB one line", typed);
    std::printf("%-34s %8.2f ms\n", "  slowest", *std::max_element(typed.begin(), typed.end()));

    TEditorProp unwrapped = window.Settings().EditorProp1;
    unwrapped.WordWrap = false;
    window.Editors().ShownEditor()->ApplyProp(unwrapped);
    ReportTimes("  the same without wrapping", Keystrokes(window, keys));

    Report("open 20 MB, drawn", Open(window, huge));
    Report("  longest stall in the next 3 s", LongestStall(3));
    CheckAndType(window, huge, "20 MB", keys);
    window.Editors().EndEditAll();

    Report("open 20 MB one line, drawn", Open(window, hugeLine));
    Report("  longest stall in the next 3 s", LongestStall(3));
    CheckAndType(window, hugeLine, "20 MB one line", keys);
    window.Editors().EndEditAll();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
