// tarvel-check: checks the HTML files of a site and the local links and
// anchors between them, as the desktop program's check run does, for
// scripts and CI.
//
//   tarvel-check [OPTIONS] PATH...
//
// Exit status: 0 when no HTML file ends with a message at or above the fail
// level (by default, of level 0, 1 or 2), 1 when one does or there are more
// warnings than --max-warnings allows, 2 for a usage error, a path, folder or
// file that could not be read, a settings or record file that is no regular
// file (a pipe is read as settings), or records or the report that could not
// be written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/BaselineSink.h"
#include "cli/CheckReport.h"
#include "cli/CliMessages.h"
#include "cli/MessageList.h"
#include "cli/RunSummary.h"
#include "cli/SettingsInput.h"
#include "cli/SiteReport.h"
#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/Baseline.h"
#include "files/CheckJob.h"
#include "files/CheckRecords.h"
#include "files/CheckRun.h"
#include "files/FileList.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "files/ListFilesUp.h"
#include "files/MessageExplanations.h"
#include "parse/BlockMemory.h"
#include "parse/TextUtils.h"
#include "TarvelVersion.h"

namespace tarvel {
namespace {

struct Options {
  const TReportFormat* format = &ReportFormats().front();
  std::string output;  // the report's file; empty for standard output
  bool listMessages = false;
  std::string explain;  // --explain: a key or a code; empty when not asked
  TFailPolicy fail;
  bool links = true;
  std::string records;
  bool strict = false;
  bool reportOmittedSet = false;
  std::string reportOmitted;
  std::string settings;
  int32_t jobs = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
  std::vector<std::string> paths;
  std::vector<std::string> ignored;  // message keys or codes
  std::string baseline;
  std::string writeBaseline;
  std::vector<std::string> siteRoots;  // full paths
  bool indexFilesSet = false;
  std::string indexFiles;
  bool orphans = false;
};

// A whole decimal number of at least `least`.
template <typename Number>
bool ParseNumber(std::string_view text, Number least, Number& number) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return !text.empty() && error == std::errc() && stop == end && number >= least;
}

std::string UsageText() {
  return std::string(CliText::UsageHead) + ReportFormatsHelp() + std::string(CliText::UsageTail);
}

// An empty path names nothing to check; unlike the other usage errors it
// is told in one line, without the usage text.
struct TEmptyPath : std::invalid_argument {
  TEmptyPath() : std::invalid_argument(std::string(CliText::EmptyPath)) {}
};

// Raises std::invalid_argument, saying why, when the arguments are wrong.
void ParseArguments(int argc, char** argv, Options& options, bool& help, bool& version) {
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
      if (i + 1 >= argc) throw std::invalid_argument(FormatMessage(CliText::NeedsValue, {name}));
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg.empty()) throw TEmptyPath();
    if (pathsOnly || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      pathsOnly = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--orphans") {
      options.orphans = true;
    } else if (arg == "--no-links") {
      options.links = false;
    } else if (arg == "--list-messages") {
      options.listMessages = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (value("--explain", options.explain)) {
      if (MessagesNamed(options.explain).empty())
        throw std::invalid_argument(FormatMessage(CliText::UnknownMessage, {options.explain}));
    } else if (value("--format", text)) {
      options.format = FindReportFormat(text);
      if (options.format == nullptr)
        throw std::invalid_argument(FormatMessage(CliText::UnknownFormat, {text}));
    } else if (value("--fail-level", text)) {
      const std::optional<TSeverity> level = FailLevelNamed(text);
      if (!level) throw std::invalid_argument(FormatMessage(CliText::BadFailLevel, {text}));
      options.fail.level = *level;
    } else if (value("--max-warnings", text)) {
      if (!ParseNumber<int64_t>(text, 0, options.fail.maxWarnings))
        throw std::invalid_argument(std::string(CliText::BadMaxWarnings));
    } else if (value("--records", options.records) || value("--settings", options.settings) ||
               value("--output", options.output)) {
    } else if (value("--ignore", text)) {
      if (!TMessageSet().Add(text))
        throw std::invalid_argument(FormatMessage(FilesText::UnknownMessageName, {text}));
      options.ignored.push_back(text);
    } else if (value("--baseline", options.baseline) ||
               value("--write-baseline", options.writeBaseline)) {
    } else if (value("--site-root", text)) {
      options.siteRoots.push_back(std::filesystem::absolute(text).lexically_normal().string());
    } else if (value("--index-files", options.indexFiles)) {
      options.indexFilesSet = true;
    } else if (value("--report-omitted", options.reportOmitted)) {
      options.reportOmittedSet = true;
    } else if (value("--jobs", text)) {
      if (!ParseNumber(text, 1, options.jobs))
        throw std::invalid_argument(std::string(CliText::BadJobs));
    } else {
      throw std::invalid_argument(FormatMessage(CliText::UnknownOption, {arg}));
    }
  }
  if (!help && !version && !options.listMessages && options.explain.empty() &&
      options.paths.empty())
    throw std::invalid_argument(std::string(CliText::NoPath));
}

// The switches of the check run and the record store.
struct CheckOptions {
  bool chkLinks = true;
  bool chkSkip = true;
  bool chkRec = true;
  std::string maxRecCount = SettingItem(TSettingId::MaxRecCount).DefaultValue;
};

// One line on standard error about `path` (its control bytes escaped).
void Complain(std::string_view path, std::string_view message) {
  std::cerr << CliText::kPrefix << PrintableName(path) << ": " << message << "\n";
}

// Takes the INI file's extension lists, end-tag report and check options,
// from the text read once. False, saying why, when it cannot be read; the
// defaults stay then.
bool LoadSettingsFile(const std::string& fileName, TDataNode& dataTree, CheckOptions& check) {
  std::string text, reason;
  if (!ReadSettingsText(fileName, text, reason)) {
    Complain(fileName, FormatMessage(CliText::SettingsNotRead, {reason}));
    return false;
  }
  const auto manager = CreateRegManager(
      [](const std::string& message) { std::cerr << CliText::kPrefix << message << "\n"; },
      fileName);
  manager->KeepInMemory(text);
  LoadSettingsTree(*manager, dataTree);
  check.chkLinks = manager->Filer("ChkLinks").ReadBool();
  check.chkSkip = manager->Filer("ChkSkip").ReadBool();
  check.chkRec = manager->Filer("ChkRec").ReadBool();
  check.maxRecCount = manager->Filer("MaxRecCount").ReadString();
  return true;
}

// The site roots of the command line join those of the settings; its index
// pages stand for theirs.
void AddSiteOptions(const Options& options, TDataNode& dataTree) {
  const std::string rootsPath = SettingTreePath(TSettingId::SiteRoots);
  std::string roots = dataTree.ReadValue(rootsPath);
  for (const std::string& root : options.siteRoots) (roots += ';') += root;
  dataTree.WriteValue(rootsPath, roots);
  if (options.indexFilesSet)
    dataTree.WriteValue(SettingTreePath(TSettingId::SiteIndexFiles), options.indexFiles);
}

// The record file to use: `path` itself when it is missing or a regular
// file. Anything else is refused, saying what it is, and only a device is
// kept, to be written to as it is (/dev/null drops the records); records
// are never read from one. Sets `refused` when refused.
std::string RecordsFile(const std::string& path, bool& refused) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return path;
  Complain(path, FormatMessage(CliText::RecordsRefused, {NotRegularFileReason(info.st_mode)}));
  refused = true;
  return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? path : std::string();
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
  dataTree.WriteBool(SettingTreePath(TSettingId::H4EndTag), true);
  dataTree.WriteValue(SettingTreePath(TSettingId::H4EndTagRep), report);
}

// The files named by the arguments, as full paths (folders listed with all
// their sub-folders), each with the number in `names` of the argument it was
// listed from. False when a path, or a folder below it, cannot be read, or a
// path is too long; each is told on standard error.
bool ExpandPaths(const std::vector<std::string>& arguments, std::vector<std::string>& paths,
                 std::vector<uint32_t>& pathArguments, TDisplayNames& names) {
  bool allRead = true;
  for (const std::string& argument : arguments) {
    std::string full = std::filesystem::absolute(argument).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0) {
      Complain(argument, FormatMessage(CliText::PathNotRead, {SystemReason(errno)}));
      allRead = false;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      pathArguments.push_back(names.AddArgument(argument, full.size()));
      paths.push_back(std::move(full));
      continue;
    }
    std::string shown = argument;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    const size_t replaced = full == "/" ? 0 : full.size();
    // A path below the folder is shown as the argument writes the folder.
    const auto failed = [&](const std::string& path, int error) {
      Complain(shown + path.substr(std::min(replaced, path.size())),
               FormatMessage(CliText::PathNotRead, {SystemReason(error)}));
      allRead = false;
    };
    std::vector<std::string> listed;
    ListFiles(full, listed, true, true, true, failed);
    const uint32_t number = names.AddArgument(std::move(shown), replaced);
    for (std::string& path : listed) {
      if (path.ends_with('/')) continue;
      pathArguments.push_back(number);
      paths.push_back(std::move(path));
    }
  }
  return allRead;
}

// The threads worth starting: no more than there are pages, nor than four
// a core, past which threads only wait for each other.
int32_t UsefulJobs(int32_t asked, const TFileList& list) {
  int32_t pages = 0;
  for (int32_t row = 0; row < list.Count(); ++row) pages += list.Rows(row).Html() != nullptr;
  const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(asked, 1, std::max(1, std::min(pages, 4 * cores)));
}

// Keeps the errno of the first failed write of the report to `out` in
// `error`; called on the thread of the write, right after it: errno is the
// thread's.
void NoteOutputFailure(const std::ostream& out, int& error) {
  if (!out && error == 0) error = errno != 0 ? errno : EIO;
}

// Where the report goes: standard output, or a text in memory that becomes
// the --output file in one step once it is whole, so that a failed run never
// leaves half a report in place of the last one.
class TReportOutput {
 public:
  explicit TReportOutput(std::string fileName) : fileName_(std::move(fileName)) {}
  std::ostream& Stream() { return fileName_.empty() ? std::cout : buffer_; }
  // False, saying why, when the report could not be written: standard
  // output failed (a full disk, or /dev/full; `error` is the errno that
  // NoteOutputFailure kept), or the file could not be saved.
  bool Finish(int error);

 private:
  const std::string fileName_;
  std::ostringstream buffer_;
};

bool TReportOutput::Finish(int error) {
  if (fileName_.empty()) {
    std::cout.flush();
    NoteOutputFailure(std::cout, error);
    if (std::cout) return true;
    std::cerr << CliText::kPrefix
              << FormatMessage(CliText::ReportNotWritten, {SystemReason(error)}) << "\n";
    return false;
  }
  try {
    SaveFileText(fileName_, buffer_.view());
    return true;
  } catch (const EInOutError& failure) {
    Complain(fileName_, FormatMessage(CliText::OutputNotWritten, {failure.Reason}));
    return false;
  }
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
    Complain(records.FileName(), FormatMessage(FilesText::RecordsNotWritten, {failure.Reason}));
    return false;
  }
}

// False, saying why on standard error, when the baseline cannot be written.
bool WriteBaseline(const TBaseline& baseline, const std::string& fileName) {
  try {
    baseline.Write();
    return true;
  } catch (const EInOutError& failure) {
    Complain(fileName, FormatMessage(CliText::BaselineNotWritten, {failure.Reason}));
    return false;
  }
}

// Writes each finished row to the report, tells on standard error why a
// row failed, and counts what the summary and the exit status depend on.
class TReportSink : public TCheckSink {
 public:
  TReportSink(TReportWriter& writer, std::ostream& out, const TFailPolicy& fail,
              const TFileList& list, const TDisplayNames& names)
      : writer_(writer), out_(out), fail_(fail), list_(list), names_(names) {}

  void RowFinished(const TFinishedRow& row) override {
    if (out_) writer_.Row(out_, row);  // nothing more once the output failed
    if (!row.error.empty()) {
      Complain(names_.Name(list_, row.row), row.error);  // flushes the report first
      Failed = true;
    }
    NoteOutputFailure(out_, OutputError);
    Summary.Add(row);
    FindingsFail = FindingsFail || fail_.RowFails(row);
  }

  TRunSummary Summary;
  bool FindingsFail = false;  // a page has a message at or above the fail level
  bool Failed = false;        // a page could not be checked
  int OutputError = 0;        // the errno of the first failed write of the report

 private:
  TReportWriter& writer_;
  std::ostream& out_;
  const TFailPolicy& fail_;
  const TFileList& list_;
  const TDisplayNames& names_;
};

// --list-messages: the catalogue in JSON or as text.
int ListMessages(const Options& options) {
  TReportOutput output(options.output);
  output.Stream() << (options.format->name == "json" ? MessageListJson() : MessageListText());
  return output.Finish(0) ? 0 : 2;
}

// --explain: the explanation of every row the key or code names.
int Explain(const Options& options) {
  TReportOutput output(options.output);
  bool first = true;
  for (const TMessageDef* def : MessagesNamed(options.explain)) {
    if (!first) output.Stream() << "\n";
    first = false;
    output.Stream() << ExplanationText(*def);
  }
  return output.Finish(0) ? 0 : 2;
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
  bool version = false;
  try {
    ParseArguments(argc, argv, options, help, version);
  } catch (const TEmptyPath& wrong) {
    std::cerr << CliText::kPrefix << wrong.what() << "\n";
    return 2;
  } catch (const std::invalid_argument& wrong) {
    std::cerr << CliText::kPrefix << wrong.what() << "\n" << UsageText();
    return 2;
  }
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (version) {
    std::cout << "tarvel-check " << kTarvelVersion << "\n";
    return 0;
  }
  if (options.listMessages) return ListMessages(options);
  if (!options.explain.empty()) return Explain(options);
  const auto started = std::chrono::steady_clock::now();

  std::future<std::unique_ptr<TDataNode>> checkers = ReadCheckersAside();
  std::unique_ptr<TDataNode> settings = InitSettingsTree();
  CheckOptions check;
  // A settings or record file that cannot be used fails the run, which goes
  // on without it.
  bool readFailed =
      !options.settings.empty() && !LoadSettingsFile(options.settings, *settings, check);
  if (options.reportOmittedSet) SetReportOmitted(options.reportOmitted, *settings);
  if (options.strict) settings->WriteBool(SettingTreePath(TSettingId::ChkStrict), true);
  AddSiteOptions(options, *settings);

  // Without a record file nothing is read or written: the store has no file.
  const std::string recordsFile = RecordsFile(options.records, readFailed);
  TCheckJob job(std::move(settings), recordsFile);
  TCheckRecords& records = job.Records();
  TFileList& list = job.List();
  for (const std::string& name : options.ignored) list.Suppression.Ignore(name);
  TBaseline known(options.baseline), taken(options.writeBaseline);
  if (!options.baseline.empty()) {
    if (std::string reason; !known.Read(reason)) {
      Complain(options.baseline, FormatMessage(CliText::BaselineNotRead, {reason}));
      return 2;
    }
  }
  TDisplayNames names;
  {  // the paths are no longer needed once listed
    std::vector<std::string> paths;
    std::vector<uint32_t> pathArguments;
    readFailed = !ExpandPaths(options.paths, paths, pathArguments, names) || readFailed;
    list.AddFileList(paths);
    names.Bind(list, paths, pathArguments);
  }
  if (records.Unreadable()) {
    Complain(records.FileName(), FormatMessage(CliText::RecordsNotRead, {records.ReadFailure()}));
    readFailed = true;
  }
  LoadAheadUntilReady(checkers, list, check.chkSkip);
  job.AddDefinitions(*checkers.get());

  const std::unique_ptr<TReportWriter> writer = options.format->make(list, names);
  job.Options.chkLinks = check.chkLinks && options.links;
  job.Options.chkSkip = check.chkSkip;
  job.Options.extras = writer->Needs();
  const bool baselines = !options.baseline.empty() || !options.writeBaseline.empty();
  if (baselines) {
    // A page restored from its record brings no messages to compare.
    job.Options.chkSkip = false;
    job.Options.extras.lines = true;
  }
  TerminalProgress progress(::isatty(STDERR_FILENO) == 1);
  TReportOutput output(options.output);
  std::ostream& out = output.Stream();
  TReportSink sink(*writer, out, options.fail, list, names);
  TBaselineSink baselineSink(sink, options.baseline.empty() ? nullptr : &known,
                             options.writeBaseline.empty() ? nullptr : &taken);
  writer->Begin(out);
  job.Run(progress, baselines ? static_cast<TCheckSink&>(baselineSink) : sink,
          UsefulJobs(options.jobs, list));
  if (options.orphans && job.Options.chkLinks) writer->Orphans(out, list.OrphanRows());
  writer->End(out);
  NoteOutputFailure(out, sink.OutputError);
  const bool reportWritten = output.Finish(sink.OutputError);
  readFailed = readFailed || sink.Failed;
  for (const std::string& problem : list.Suppression.Projects.Problems()) {
    std::cerr << CliText::kPrefix << problem << "\n";
    readFailed = true;
  }
  if (!options.writeBaseline.empty())
    readFailed = !WriteBaseline(taken, options.writeBaseline) || readFailed;

  const bool recordsWritten =
      records.FileName().empty() || !check.chkRec || WriteRecords(records, list, check);
  sink.Summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cerr << CliText::kPrefix << SummaryLine(sink.Summary) << "\n";
  const bool findings = sink.FindingsFail || options.fail.TooManyWarnings(sink.Summary);
  const int status = readFailed || !recordsWritten || !reportWritten ? 2 : findings ? 1 : 0;
  EndWithoutTeardown(status);
  return status;
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tarvel::Run(argc, argv);
}
