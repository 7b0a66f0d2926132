// tarvel-check: checks HTML files from the command line, for scripts and CI.
//
//   tarvel-check [--format=text|json] FILE...
//
// Exit status: 0 when no message of level 0, 1 or 2 was found, 1 when one
// was, 2 for a usage error or a file that could not be read.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CheckReport.h"
#include "defs/TextResources.h"
#include "files/HFile.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

constexpr const char* kUsage =
    "usage: tarvel-check [--format=text|json] FILE...\n"
    "Checks each HTML file (ISO-2022-JP, EUC-JP, Shift_JIS, UTF-8 or 7-bit text) and prints\n"
    "its messages.\n"
    "  --format=text  one line per message: FILE:LINE:COLUMN: CODE MESSAGE (default)\n"
    "  --format=json  one JSON document with every file's results\n"
    "Exit status: 0 no errors, 1 errors found (message level 0 to 2), 2 usage or read error.\n";

enum class Format { Text, Json };

struct Options {
  Format format = Format::Text;
  std::vector<std::string> files;
};

// False, with the reason on standard error, when the arguments are wrong.
bool ParseArguments(int argc, char** argv, Options& options, bool& help) {
  bool filesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      filesOnly = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--format=text") {
      options.format = Format::Text;
    } else if (arg == "--format=json") {
      options.format = Format::Json;
    } else {
      std::cerr << "tarvel-check: unknown option: " << arg << "\n";
      return false;
    }
  }
  if (!help && options.files.empty()) {
    std::cerr << "tarvel-check: no file given\n";
    return false;
  }
  return true;
}

// The page in its editing form, read through the file record so that every
// supported character code is read; nothing when the file cannot be loaded,
// with the reason in `error`.
std::optional<std::string> ReadPage(THTextFile& file, std::string& error) {
  try {
    return file.GetText();
  } catch (const std::exception& failure) {
    error = failure.what();
    return std::nullopt;
  }
}

std::string_view CharsetName(TCharCode code) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return "ISO-2022-JP";
    case ccEUC: return "EUC-JP";
    case ccSJIS: return "Shift_JIS";
    case ccUTF8: return "UTF-8";
    default: return "ASCII";
  }
}

std::string_view LineBreakName(TLineBreakKind kind) {
  switch (kind) {
    case lbCRLF: return "CRLF";
    case lbCR: return "CR";
    case lbLF: return "LF";
    default: return "none";
  }
}

void PrintText(const std::string& path, const THPageCheck& check) {
  LineCounter lines(*check.Text);
  const THErrors& errors = *check.Errors;
  for (int32_t i = 0; i < errors.Count(); ++i) {
    const LineCounter::Position at = lines.At(errors.Positions(i));
    std::cout << path << ':' << at.line << ':' << at.column << ": " << errors.Codes(i) << ' '
              << errors.Messages(i) << '\n';
  }
}

template <typename Entry>
void PrintValues(const std::vector<Entry>& entries) {
  std::cout << '[';
  for (size_t i = 0; i < entries.size(); ++i)
    std::cout << (i ? "," : "") << JsonString(entries[i].Value);
  std::cout << ']';
}

void PrintJson(const THTextFile& file, const THPageCheck& check) {
  const THErrors& errors = *check.Errors;
  std::cout << "{\"path\":" << JsonString(file.FileName) << ",\"charset\":\""
            << CharsetName(file.CharCode()) << "\",\"lineBreak\":\""
            << LineBreakName(file.LineBreak())
            << "\",\"roundTrip\":" << (file.RoundTrip() ? "true" : "false")
            << ",\"doctype\":" << JsonString(check.Parser->DocTypeLabel)
            << ",\"xhtml\":" << (check.Parser->XhtmlMode() ? "true" : "false")
            << ",\"title\":" << JsonString(check.Results.Title)
            << ",\"level\":" << errors.LowestLevel() << ",\"anchors\":";
  PrintValues(check.Results.Anchors);
  std::cout << ",\"links\":";
  PrintValues(check.Results.Links);
  std::cout << ",\"messages\":[";
  LineCounter lines(*check.Text);
  for (int32_t i = 0; i < errors.Count(); ++i) {
    const LineCounter::Position at = lines.At(errors.Positions(i));
    std::cout << (i ? "," : "") << "{\"code\":" << errors.Codes(i)
              << ",\"level\":" << MessageLevel(errors.Codes(i))
              << ",\"offset\":" << errors.Positions(i) << ",\"length\":" << errors.Lengths(i)
              << ",\"line\":" << at.line << ",\"column\":" << at.column
              << ",\"text\":" << JsonString(errors.Messages(i)) << '}';
  }
  std::cout << "]}";
}

int Run(int argc, char** argv) {
  Options options;
  bool help = false;
  if (!ParseArguments(argc, argv, options, help)) {
    std::cerr << kUsage;
    return 2;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }

  std::unique_ptr<TDataNode> dataTree = InitSettingsTree();
  dataTree->SetText(TextResourceCheckers());

  bool readFailed = false, errorsFound = false, firstJson = true;
  if (options.format == Format::Json) std::cout << "{\"files\":[";
  for (const std::string& path : options.files) {
    THTextFile file(path);
    std::string error;
    std::optional<std::string> text = ReadPage(file, error);
    if (options.format == Format::Json && !firstJson) std::cout << ',';
    firstJson = false;
    if (!text) {
      std::cerr << "tarvel-check: " << path << ": " << error << "\n";
      if (options.format == Format::Json)
        std::cout << "{\"path\":" << JsonString(path) << ",\"error\":" << JsonString(error) << '}';
      readFailed = true;
      continue;
    }
    const THPageCheck check =
        CheckPageText(std::make_shared<const std::string>(std::move(*text)), *dataTree);
    errorsFound = errorsFound || check.Errors->LowestLevel() <= 2;
    if (options.format == Format::Json)
      PrintJson(file, check);
    else
      PrintText(path, check);
  }
  if (options.format == Format::Json) std::cout << "]}\n";
  std::cout.flush();
  return readFailed ? 2 : errorsFound ? 1 : 0;
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tarvel::Run(argc, argv);
}
