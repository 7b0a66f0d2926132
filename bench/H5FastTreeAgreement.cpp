// Holds the fast HTML5 tree builder to the library's path and prints how
// many pages take it: the generated pages of every size and seed below, the
// HTML5 pages of a corpus (its MANIFEST.tsv names their type) and the HTML5
// pages of any other folders given. Every page the fast builder takes must give
// the very tree, spans and messages of the library's path; a difference is
// printed and ends the run with status 1; with TARVEL_LIST_LEFT set, so is
// every page it leaves to the library. Not a Google Benchmark:
//   ./build/release/bench/tarvel_bench_h5_agreement [CORPUS [FOLDER...]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "H5TreeDump.h"
#include "files/CharCode.h"

namespace tarvel::bench {
namespace {

struct TTally {
  int32_t pages = 0;
  int32_t handled = 0;
  int32_t differing = 0;
};

// The first line where the two dumps part.
std::string FirstDifference(const std::string& fast, const std::string& library) {
  std::istringstream a(fast);
  std::istringstream b(library);
  std::string lineA;
  std::string lineB;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || lineA != lineB)
      return "  fast:    " + (moreA ? lineA : "(end)") + "\n  library: " + (moreB ? lineB : "(end)");
  }
}

void Compare(const std::string& name, const std::string& text, TTally& tally) {
  if (!FindHtml5DocType(text)) return;
  const TH5Build fast = BuildH5Tree(text, false);
  ++tally.pages;
  if (!fast.Handled) {
    if (std::getenv("TARVEL_LIST_LEFT") != nullptr) std::printf("LEFT %s\n", name.c_str());
    return;
  }
  ++tally.handled;
  const TH5Build library = BuildH5Tree(text, true);
  if (fast.Dump == library.Dump) return;
  ++tally.differing;
  std::printf("DIFFERENT %s\n%s\n", name.c_str(), FirstDifference(fast.Dump, library.Dump).c_str());
}

// A page file as the program edits it: decoded to UTF-8, CR LF.
std::string EditingForm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TCharCode code = DeclaredCharCode(bytes);
  if (code == ccNone) code = DetectCharCode(bytes);
  return ConvertLineBreak(DecodeText(bytes, code), lbCRLF);
}

void Print(const char* what, const TTally& tally) {
  std::printf("%-28s %6d pages, %6d (%.1f %%) by the fast builder, %d differing\n", what,
              tally.pages, tally.handled, tally.pages ? 100.0 * tally.handled / tally.pages : 0.0,
              tally.differing);
}

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  using namespace tarvel;
  using namespace tarvel::bench;
  TTally generated;
  for (uint32_t seed = 1; seed <= 400; ++seed)
    for (size_t size : {1000, 5000, 20000})
      Compare("generated page " + std::to_string(seed) + "/" + std::to_string(size),
              BuildPage(DocKind::kHtml5, seed, size), generated);
  Print("generated pages", generated);
  bool same = generated.differing == 0;
  if (argc > 1) {
    const std::filesystem::path corpus = argv[1];
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    TTally pages;
    for (std::string line; std::getline(manifest, line);) {
      std::istringstream fields(line);
      std::string path, bytes, doctype;
      std::getline(fields, path, '\t');
      std::getline(fields, bytes, '\t');
      std::getline(fields, doctype, '\t');
      if (doctype == "html5") Compare(path, EditingForm(corpus / path), pages);
    }
    Print("HTML5 pages of the corpus", pages);
    same = same && pages.differing == 0;
  }
  for (int i = 2; i < argc; ++i) {
    TTally pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".html" || ext == ".htm"))
        Compare(entry.path().string(), EditingForm(entry.path()), pages);
    }
    Print(argv[i], pages);
    same = same && pages.differing == 0;
  }
  return same ? 0 : 1;
}
