// How long a full message list takes: 1,000 messages (the most a page
// holds) on a page of 5,000 lines, underlined in the editor, underlined then
// drawn once on a shown editor, and filled into the message list below it
// (aim: 50 ms at most). Prints the least and the median time of each over
// the runs.
//
//   tarvel_bench_marks [--runs R]
//
// The editor is drawn off screen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/ErrorView.h"
#include "app/MessageMarks.h"
#include "app/SourceEditor.h"
#include "parse/HErrors.h"

namespace tarvel::bench {
namespace {

constexpr int kLines = 5000;
const std::string kLine = "<p>段落の <b>太字</b> と <i>斜体</i></p>\r\n";

std::string Page() {
  std::string text;
  text.reserve(kLine.size() * kLines);
  for (int line = 0; line < kLines; ++line) text += kLine;
  return text;
}

// One message every five lines on its "<b>", the levels in turn.
THErrors FullList() {
  THErrors errors;
  const auto tag = static_cast<int32_t>(kLine.find("<b>"));
  static constexpr TMessageDef kLevels[] = {{1, "bench-level-0", ""},
                                            {1001, "bench-level-1", ""},
                                            {2001, "bench-level-2", ""},
                                            {3001, "bench-level-3", ""}};
  for (int32_t i = 0; i < THErrors::kMaxCount; ++i) {
    const auto line = static_cast<int32_t>(i * (kLines / THErrors::kMaxCount));
    errors.Add(kLevels[i % 4], "要素 <b> はここでは使えません",
               line * static_cast<int32_t>(kLine.size()) + tag, 3, nullptr);
  }
  return errors;
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  using namespace tarvel;
  using namespace tarvel::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int runs = 30;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  QApplication app(argc, argv);
  QMenu popup;
  TSourceEditor editor(&popup, nullptr);
  editor.SetBytes(Page());
  editor.resize(800, 600);
  editor.show();
  QApplication::processEvents();
  TMessageMarks marks(editor);
  const THErrors errors = FullList();
  std::printf("%d messages on %d lines, %d runs\n", errors.Count(), kLines, runs);
  TErrorView list(nullptr);
  list.resize(800, 100);
  list.show();
  const std::string text = editor.Bytes();
  std::vector<double> marking, drawn, listed;
  for (int run = 0; run < runs; ++run) {
    marking.push_back(Milliseconds([&] { marks.Mark(&errors); }));
    drawn.push_back(Milliseconds([&] {
      marks.Mark(&errors);
      editor.viewport()->repaint();
    }));
    listed.push_back(Milliseconds([&] { list.Fill(&errors, text); }));
  }
  ReportTimes("marked", marking);
  ReportTimes("marked and drawn", drawn);
  ReportTimes("message list filled", listed);
  return 0;
}
