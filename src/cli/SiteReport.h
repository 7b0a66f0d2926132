// What the command-line checker reports of a checked file list: for every
// page analysed in this run, what its syntax step found while its text and
// tree still existed; then the rows in list order as text or JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/CheckReport.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"

namespace tarvel {

struct TPageReport {
  // A page's texts are kept in one string: a site's worth of reports waits
  // in memory for the link pass.
  struct Message {
    int32_t code;
    int32_t position;
    int32_t length;
    uint32_t textEnd;  // in texts; the text starts where the previous one ends
  };

  // Captures the page right after its check, before its tree, messages and
  // text are freed: the messages and the line and column of every position
  // that a syntax or link message can carry.
  static TPageReport Capture(const THTMLFile& page);
  // Line and column of a captured position; line 1, column 1 for any other
  // (the links of a restored page have no position).
  LineCounter::Position At(int32_t position) const;

  bool analysed = false;  // checked in this run
  std::string error;      // why the check failed
  std::string doctype;
  bool xhtml = false;
  std::vector<std::string> links;
  std::vector<Message> messages;
  std::string texts;
  std::vector<std::pair<int32_t, LineCounter::Position>> positions;  // sorted
};

class TSiteReport {
 public:
  // `displayNames` maps a row's full path to the path shown for it; paths
  // without an entry are shown as they are.
  TSiteReport(const TFileList& list, const std::vector<TPageReport>& pages,
              const std::unordered_map<std::string, std::string>& displayNames, bool json)
      : list_(list), pages_(pages), displayNames_(displayNames), json_(json) {}

  // The report is printed row by row, in list order, each row once its
  // results are final; its page report may be dropped then.
  void Begin(std::ostream& out) const;
  // Text: one line per message, PATH:LINE:COLUMN: CODE TEXT. JSON: the row
  // as an element of {"files":[...]}.
  void PrintRow(std::ostream& out, int32_t row) const;
  void End(std::ostream& out) const;
  // The level the row's icon shows: 0 to 3, or 9 for none.
  static int32_t RowLevel(const TFileListRow& row);

 private:
  // The syntax messages of this run and the link messages together, in the
  // order one message list holds them.
  THErrors Messages(int32_t row) const;
  const std::string& DisplayName(const std::string& path) const;
  void PrintRowText(std::ostream& out, int32_t row) const;
  void PrintRowJson(std::ostream& out, int32_t row) const;

  const TFileList& list_;
  const std::vector<TPageReport>& pages_;
  const std::unordered_map<std::string, std::string>& displayNames_;
  const bool json_;
};

}  // namespace tarvel
