// What the command-line checker reports of a checked file list: the rows
// in list order, each written by the writer of the chosen output format.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/CheckJob.h"
#include "files/FileList.h"

namespace tarvel {

// The paths shown for the rows: each row's full path with the part that its
// command-line argument named given as the argument was written. Only the
// arguments and a number a row are kept: names for every file of a site
// would hold its paths twice more.
class TDisplayNames {
 public:
  // An argument as shown, and how much of the full path of a file listed
  // from it that replaces (all of a file's; a folder's path, but nothing of
  // "/"). Returns its number.
  uint32_t AddArgument(std::string shown, size_t replaced);
  // Ties each row to the argument its path was listed from first: paths[i]
  // came from argument pathArguments[i].
  void Bind(const TFileList& list, const std::vector<std::string>& paths,
            const std::vector<uint32_t>& pathArguments);
  // The path shown for the row; its full path when no argument listed it.
  std::string Name(const TFileList& list, int32_t row) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Argument {
    std::string shown;
    size_t replaced;
  };
  std::vector<Argument> arguments_;
  std::vector<uint32_t> rowArguments_;
};

// Writes a report in one output format: Begin, then every row in list
// order, then End.
class TReportWriter {
 public:
  virtual ~TReportWriter() = default;
  virtual void Begin(std::ostream&) {}
  virtual void Row(std::ostream& out, const TFinishedRow& row) = 0;
  // Before End when asked (--orphans): the rows whose files no checked page
  // links to, in list order.
  virtual void Orphans(std::ostream&, const std::vector<int32_t>& /*rows*/) {}
  virtual void End(std::ostream&) {}
  // What the rows must carry besides their messages and where they start.
  virtual TPageCapture::Extras Needs() const { return {}; }
};

// An output format of --format: its name, how its writer is made and what
// --help says it writes. The writer shows rows of `list` by their `names`,
// which outlive it.
struct TReportFormat {
  std::string_view name;
  std::unique_ptr<TReportWriter> (*make)(const TFileList& list, const TDisplayNames& names);
  std::string_view summary;
};

// Every format, the default first.
std::span<const TReportFormat> ReportFormats();
// The format named `name`; null when there is none.
const TReportFormat* FindReportFormat(std::string_view name);
// --help's lines of the formats: each name with its summary.
std::string ReportFormatsHelp();

}  // namespace tarvel
