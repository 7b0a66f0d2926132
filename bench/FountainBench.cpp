// The source editor's HTML colouring on a generated 10 MB page: the core's
// tokenizer alone; the page set into a QScintilla editor with the lexer and
// shown (only the rows in view are styled) and coloured to its end; then
// keystrokes at random rows, each restyled to the end of the page as far as
// the editor thinks it needs styling, with the rows that cost. Prints
// medians; not a Google Benchmark, since it needs a QApplication.
//
//   tarvel_bench_fountain [--megabytes N] [--keys K]
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "app/FountainLexer.h"
#include "defs/HTMLBaseFountain.h"

namespace tarvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Every row through the core's tokenizer, the state handed on as the editor
// does; returns the number of tokens.
int64_t TokenizeRows(std::string_view page) {
  THTMLBaseFountainParser parser(HTMLBaseFountain1());
  TFountainRowState state;
  int64_t tokens = 0;
  while (!page.empty()) {
    const size_t lf = page.find('\n');
    const size_t length = lf == std::string_view::npos ? page.size() : lf + 1;
    parser.NewRow(page.substr(0, length), state);
    while (parser.ReadToken()) ++tokens;
    state = parser.RowState();
    page.remove_prefix(length);
  }
  return tokens;
}

std::unique_ptr<QsciScintilla> NewEditor(bool withLexer = true) {
  auto editor = std::make_unique<QsciScintilla>();
  editor->setUtf8(true);
  editor->setEolMode(QsciScintilla::EolWindows);
  if (withLexer) editor->setLexer(new TFountainLexer(editor.get()));
  editor->resize(800, 600);
  return editor;
}

long Send(QsciScintilla& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
  return editor.SendScintilla(message, wParam, lParam);
}

// Styles from the editor's end of styling to the end of the page.
void StyleToEnd(QsciScintilla& editor) {
  const long styled = Send(editor, QsciScintillaBase::SCI_GETENDSTYLED);
  Send(editor, QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(styled), -1);
}

int64_t RowsStyled(QsciScintilla& editor) {
  const auto* lexer = static_cast<TFountainLexer*>(editor.lexer());
  return lexer == nullptr ? 0 : lexer->RowsStyled();
}

void MeasureOpening(const QString& page) {
  const Clock::time_point start = Clock::now();
  auto editor = NewEditor();
  editor->setText(page);
  const Clock::time_point set = Clock::now();
  editor->show();
  editor->grab();  // paints the rows in view, styling them first
  const Clock::time_point shown = Clock::now();
  const int64_t rowsShown = RowsStyled(*editor);
  StyleToEnd(*editor);
  const Clock::time_point coloured = Clock::now();
  std::printf(
      "open: setText %.0f ms, shown coloured %.0f ms (%lld rows styled), "
      "coloured to the end %.0f ms more (%lld rows)\n",
      Milliseconds(set - start), Milliseconds(shown - start), static_cast<long long>(rowsShown),
      Milliseconds(coloured - shown), static_cast<long long>(RowsStyled(*editor)));
}

// One keystroke: a letter inserted in a row, or `text` at the row's start.
struct KeyFigures {
  std::vector<double> insertMs;  // the editor's own work
  std::vector<double> styleMs;   // the lexer's
  std::vector<double> rows;
};

KeyFigures MeasureKeys(QsciScintilla& editor, const char* text, int keys, uint32_t seed) {
  std::mt19937 rng(seed);
  const long lines = Send(editor, QsciScintillaBase::SCI_GETLINECOUNT);
  KeyFigures figures;
  for (int i = 0; i < keys; ++i) {
    const auto line = static_cast<unsigned long>(rng() % static_cast<uint32_t>(lines - 1));
    const long position = Send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const int64_t rowsBefore = RowsStyled(editor);
    const Clock::time_point start = Clock::now();
    Send(editor, QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(position),
         reinterpret_cast<long>(text));
    const Clock::time_point inserted = Clock::now();
    StyleToEnd(editor);
    figures.insertMs.push_back(Milliseconds(inserted - start));
    figures.styleMs.push_back(Milliseconds(Clock::now() - inserted));
    figures.rows.push_back(static_cast<double>(RowsStyled(editor) - rowsBefore));
    Send(editor, QsciScintillaBase::SCI_UNDO);
    StyleToEnd(editor);
  }
  return figures;
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void PrintKeys(const char* what, const KeyFigures& figures) {
  std::printf(
      "%s:\n  restyling median %.3f ms, max %.3f ms; rows restyled median %.0f, max %.0f;"
      " the editor's insertion median %.2f ms\n",
      what, Median(figures.styleMs), Max(figures.styleMs), Median(figures.rows), Max(figures.rows),
      Median(figures.insertMs));
}

int Run(int megabytes, int keys) {
  const std::string page =
      BuildPage(DocKind::kTransitional, 25, static_cast<size_t>(megabytes) << 20);
  const long rows = static_cast<long>(std::count(page.begin(), page.end(), '\n')) + 1;
  std::printf("page: %.1f MB, %ld rows\n", static_cast<double>(page.size()) / (1 << 20), rows);

  const Clock::time_point start = Clock::now();
  const int64_t tokens = TokenizeRows(page);
  const double coreMs = Milliseconds(Clock::now() - start);
  std::printf("core tokenizer: %.0f ms, %.0f MB/s, %lld tokens\n", coreMs,
              static_cast<double>(page.size()) / (1 << 20) / (coreMs / 1000),
              static_cast<long long>(tokens));

  const QString text = QString::fromStdString(page);
  MeasureOpening(text);

  auto plain = NewEditor(false);
  plain->setText(text);
  std::printf("the editor's insertion of a letter without a lexer: median %.2f ms\n",
              Median(MeasureKeys(*plain, "x", keys, 1).insertMs));

  auto editor = NewEditor();
  editor->setText(text);
  StyleToEnd(*editor);
  PrintKeys("keystroke (a letter at a row's start)", MeasureKeys(*editor, "x", keys, 1));
  PrintKeys("keystroke (a quotation mark)", MeasureKeys(*editor, "\"", keys, 2));
  PrintKeys("typing \"<!--\" (the rest of the page becomes a comment)",
            MeasureKeys(*editor, "<!--", std::max(1, keys / 20), 3));
  return 0;
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int megabytes = 10;
  int keys = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--megabytes") megabytes = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--keys") keys = std::max(1, std::atoi(argv[i + 1]));
  }
  return tarvel::bench::Run(megabytes, keys);
}
