// tarvel-check: checks the HTML files of a site and the local links and
// anchors between them, as the desktop program's check run does, for
// scripts and CI.
//
//   tarvel-check [OPTIONS] PATH...
//
// Exit status: 0 when every HTML file ends without a message of level 0, 1
// or 2, 1 when one does, 2 for a usage error, a path or file that could not
// be read, or a record file that could not be written.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/RowsInOrder.h"
#include "cli/SiteReport.h"
#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/CheckRecords.h"
#include "files/CheckRun.h"
#include "files/FileList.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "files/ListFilesUp.h"
#include "parse/BlockMemory.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr const char* kUsage =
    "usage: tarvel-check [OPTIONS] PATH...\n"
    "Checks the HTML files among the PATHs (files, or folders taken with all their\n"
    "sub-folders) and the local links and #anchors between the files. Pages may be\n"
    "ISO-2022-JP, EUC-JP, Shift_JIS, UTF-8 or 7-bit text.\n"
    "  --format=text|json      text: one line per message, FILE:LINE:COLUMN: CODE MESSAGE\n"
    "                          (default); json: every file of the list with its results\n"
    "  --no-links              skip the check of local links and anchors\n"
    "  --records FILE          restore unchanged pages from the check records in FILE\n"
    "                          and write the records of this run back to it\n"
    "  --report-omitted=NAMES  report omitted end tags of these elements (p,li,...)\n"
    "  --settings FILE         extension lists and check options from this INI file\n"
    "  --jobs N                check pages on N threads (default: the number of cores)\n"
    "Exit status: 0 no errors, 1 errors found (level 0 to 2), 2 usage or read error,\n"
    "or the records could not be written.\n";

enum class Format { Text, Json };

struct Options {
  Format format = Format::Text;
  bool links = true;
  std::string records;
  bool reportOmittedSet = false;
  std::string reportOmitted;
  std::string settings;
  int32_t jobs = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
  std::vector<std::string> paths;
};

bool ParseJobs(std::string_view text, int32_t& jobs) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, jobs);
  return !text.empty() && error == std::errc() && stop == end && jobs >= 1;
}

// Raises std::invalid_argument, saying why, when the arguments are wrong.
void ParseArguments(int argc, char** argv, Options& options, bool& help) {
  bool pathsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--name=value" or "--name value".
    const auto value = [&](std::string_view name, std::string& out) {
      if (arg.starts_with(std::string(name) + "=")) {
        out = arg.substr(name.size() + 1);
        return true;
      }
      if (arg != name) return false;
      if (i + 1 >= argc) throw std::invalid_argument(std::string(name) + " needs a value");
      out = argv[++i];
      return true;
    };
    std::string text;
    if (pathsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      pathsOnly = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--no-links") {
      options.links = false;
    } else if (value("--format", text)) {
      if (text != "text" && text != "json")
        throw std::invalid_argument("unknown format: " + text);
      options.format = text == "json" ? Format::Json : Format::Text;
    } else if (value("--records", options.records) || value("--settings", options.settings)) {
    } else if (value("--report-omitted", options.reportOmitted)) {
      options.reportOmittedSet = true;
    } else if (value("--jobs", text)) {
      if (!ParseJobs(text, options.jobs))
        throw std::invalid_argument("--jobs needs a whole number of at least 1");
    } else {
      throw std::invalid_argument("unknown option: " + arg);
    }
  }
  if (!help && options.paths.empty()) throw std::invalid_argument("no path given");
}

// The switches of the check run and the record store.
struct CheckOptions {
  bool chkLinks = true;
  bool chkSkip = true;
  bool chkRec = true;
  std::string maxRecCount = "1000";
};

// Takes the INI file's extension lists, end-tag report and check options.
// False when it cannot be read.
bool LoadSettingsFile(const std::string& fileName, TDataNode& dataTree, CheckOptions& check) {
  if (::access(fileName.c_str(), R_OK) != 0) {
    std::cerr << "tarvel-check: " << fileName << ": " << std::strerror(errno) << "\n";
    return false;
  }
  const auto manager = CreateRegManager(
      [](const std::string& message) { std::cerr << "tarvel-check: " << message << "\n"; },
      fileName);
  LoadSettingsTree(*manager, dataTree);
  check.chkLinks = manager->Filer("ChkLinks").ReadBool();
  check.chkSkip = manager->Filer("ChkSkip").ReadBool();
  check.chkRec = manager->Filer("ChkRec").ReadBool();
  check.maxRecCount = manager->Filer("MaxRecCount").ReadString();
  return true;
}

// The checker definitions, read into a tree of their own on another thread:
// on a site of a few thousand pages, reading them takes about as long as
// listing the files, and neither needs the other.
std::future<std::unique_ptr<TDataNode>> ReadCheckersAside() {
  return std::async(std::launch::async, [] {
    auto holder = std::make_unique<TDataNode>(std::string());
    holder->SetText(TextResourceCheckers());
    return holder;
  });
}

// Loads pages from the top of the list until the definitions are read:
// reading and decoding a page needs none of them, and the check that comes
// next finds the text loaded. A page that fails to load goes back to
// unloaded, so that its check meets and reports the failure.
void LoadAheadUntilReady(const std::future<std::unique_ptr<TDataNode>>& checkers, TFileList& list,
                         bool skipChecked) {
  for (int32_t row = 0; row < list.Count(); ++row) {
    if (checkers.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return;
    THTMLFile* page = list.Rows(row).Html();
    if (page == nullptr || (skipChecked && page->Checked())) continue;
    try {
      page->Load();
    } catch (const std::exception&) {
      page->ReleaseText();
    }
  }
}

// "p,li" becomes the names one per line, and the report is switched on.
void SetReportOmitted(std::string_view names, TDataNode& dataTree) {
  std::string report;
  while (!names.empty()) {
    const size_t comma = names.find(',');
    if (const std::string_view name = names.substr(0, comma); !name.empty())
      (report += name) += "\r\n";
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  dataTree.WriteBool("Settings\\current\\H4EndTag\\Sw", true);
  dataTree.WriteValue("Settings\\current\\H4EndTag\\Report", report);
}

// The files named by the arguments, as full paths (folders listed with all
// their sub-folders), each with the number in `names` of the argument it was
// listed from. False when a path cannot be read.
bool ExpandPaths(const std::vector<std::string>& arguments, std::vector<std::string>& paths,
                 std::vector<uint32_t>& pathArguments, TDisplayNames& names) {
  bool allRead = true;
  for (const std::string& argument : arguments) {
    std::string full = std::filesystem::absolute(argument).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0) {
      std::cerr << "tarvel-check: " << argument << ": " << std::strerror(errno) << "\n";
      allRead = false;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      pathArguments.push_back(names.AddArgument(argument, full.size()));
      paths.push_back(std::move(full));
      continue;
    }
    std::vector<std::string> listed;
    ListFiles(full, listed, true, true, true);
    std::string shown = argument;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    const uint32_t number = names.AddArgument(std::move(shown), full == "/" ? 0 : full.size());
    for (std::string& path : listed) {
      if (path.ends_with('/')) continue;
      pathArguments.push_back(number);
      paths.push_back(std::move(path));
    }
  }
  return allRead;
}

// A progress line on standard error, redrawn at most ten times a second.
class TerminalProgress : public TProgress {
 public:
  explicit TerminalProgress(bool enabled) : enabled_(enabled) {}
  void Begin(std::string_view what, std::string_view, int32_t first, int32_t last) override {
    what_ = what;
    total_ = last - first + 1;
    shown_ = {};
  }
  void Step(int32_t, int32_t done) override {
    const auto now = std::chrono::steady_clock::now();
    if (!enabled_ || now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    std::cerr << '\r' << what_ << ' ' << done << '/' << total_ << "\033[K" << std::flush;
  }
  bool CancelRequested() override { return false; }
  void End() override {
    if (enabled_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  const bool enabled_;
  std::string what_;
  int32_t total_ = 0;
  std::chrono::steady_clock::time_point shown_;
};

// False, saying why on standard error, when the record file cannot be
// written; it keeps the records of earlier runs then.
bool WriteRecords(TCheckRecords& records, const TFileList& list, const CheckOptions& check) {
  try {
    records.Write(list, MaxRecordCount(check.maxRecCount));
    return true;
  } catch (const EInOutError& failure) {
    std::cerr << "tarvel-check: " << records.FileName() << ": "
              << FormatMessage(FilesText::RecordsNotWritten, {std::strerror(failure.ErrorNumber)})
              << "\n";
    return false;
  }
}

// Ends the process once the output is out, without freeing what the run
// built: the system takes a site's records back at once, where freeing them
// one by one keeps the user waiting for nothing. A leak-checking build
// returns instead, so that its check still sees every block freed.
void EndWithoutTeardown(int status) {
  std::cout.flush();
  if (!kAddressSanitizer) std::_Exit(status);
}

int Run(int argc, char** argv) {
  Options options;
  bool help = false;
  try {
    ParseArguments(argc, argv, options, help);
  } catch (const std::invalid_argument& wrong) {
    std::cerr << "tarvel-check: " << wrong.what() << "\n" << kUsage;
    return 2;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }

  std::future<std::unique_ptr<TDataNode>> checkers = ReadCheckersAside();
  std::unique_ptr<TDataNode> dataTree = InitSettingsTree();
  CheckOptions check;
  if (!options.settings.empty() && !LoadSettingsFile(options.settings, *dataTree, check)) return 2;
  if (options.reportOmittedSet) SetReportOmitted(options.reportOmitted, *dataTree);

  // Without --records nothing is read or written: the store has no file.
  TCheckRecords records(options.records);
  TFileList list(*dataTree, records);
  TDisplayNames names;
  bool readFailed = false;
  {  // the paths are no longer needed once listed
    std::vector<std::string> paths;
    std::vector<uint32_t> pathArguments;
    readFailed = !ExpandPaths(options.paths, paths, pathArguments, names);
    list.AddFileList(paths);
    names.Bind(list, paths, pathArguments);
  }
  LoadAheadUntilReady(checkers, list, check.chkSkip);
  // The settings hold no Checker node, so the definitions move in whole.
  checkers.get()->FindNode("Checker")->SetParent(dataTree.get());

  TerminalProgress progress(::isatty(STDERR_FILENO) == 1);
  TCheckRun run(list, progress);
  run.ChkLinks = check.chkLinks && options.links;
  run.ChkSkip = check.chkSkip;
  run.LinkPositions = true;
  const bool json = options.format == Format::Json;
  std::vector<TPageReport> pages(static_cast<size_t>(list.Count()));
  TTextPool texts;
  run.OnPageChecked = [&pages, &texts, json](int32_t row, THTMLFile& page) {
    pages[row] = TPageReport::Capture(page, texts, json);
  };
  run.OnPageFailed = [&pages](int32_t row, THTMLFile&, const std::exception& failure) {
    pages[row].error = failure.what();
  };

  // Rows are printed as soon as their results are final, in list order. Their
  // reports stay until the end: the syntax pass's workers allocated them, and
  // freeing them here, on whichever thread prints, would make both threads of
  // the link pass queue for those workers' heaps. The reports of the whole
  // site were all held at the end of the syntax pass anyway.
  const TSiteReport report(list, pages, texts, names, json);
  bool errorsFound = false;
  TRowsInOrder printer(list.Count(), [&](int32_t row) {
    const TFileListRow& item = list.Rows(row);
    report.PrintRow(std::cout, row);
    if (!pages[row].error.empty()) {
      std::cerr << "tarvel-check: " << names.Name(list, row) << ": " << pages[row].error << "\n";
      readFailed = true;
    }
    errorsFound = errorsFound || (item.Html() && TSiteReport::RowLevel(item) <= 2);
    if (THTMLFile* page = item.Html()) page->FreeErrors();  // the link messages, printed
  });
  // Link steps on several threads end out of order: a row is printed once
  // it and every row before it are final.
  run.OnLinkStepDone = [&printer](int32_t row) { printer.MarkFinal(row); };
  report.Begin(std::cout);
  run.Execute(options.jobs);
  printer.Finish();
  report.End(std::cout);
  std::cout.flush();

  const bool recordsWritten =
      options.records.empty() || !check.chkRec || WriteRecords(records, list, check);
  const int status = readFailed || !recordsWritten ? 2 : errorsFound ? 1 : 0;
  EndWithoutTeardown(status);
  return status;
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tarvel::Run(argc, argv);
}
