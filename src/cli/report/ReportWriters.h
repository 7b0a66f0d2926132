// The writers of the output formats, one unit each, behind TReportWriter;
// the table of formats in SiteReport.cpp makes them by these functions.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/CheckReport.h"
#include "cli/SiteReport.h"
#include "files/RunCapture.h"

namespace tarvel {

// What every writer shows a row by: the path its command-line argument
// names it by, and its full path.
class TListReport : public TReportWriter {
 public:
  TListReport(const TFileList& list, const TDisplayNames& names) : list_(list), names_(names) {}

 protected:
  std::string ShownName(const TFinishedRow& row) const { return ShownName(row.row); }
  std::string ShownName(int32_t row) const { return names_.Name(list_, row); }
  const TFileList& List() const { return list_; }
  const std::string& FullPath(const TFinishedRow& row) const { return row.item.Record->FileName; }
  const std::string& FullPath(int32_t row) const { return list_.Rows(row).Record->FileName; }

  // A checked row's messages, a line each: its shown path, ':' and what
  // `appendMessage(lines, message)` adds, written at once.
  template <class AppendMessage>
  void WriteMessageLines(std::ostream& out, const TFinishedRow& row,
                         AppendMessage appendMessage) const {
    if (!HasResults(row)) return;
    const std::string path = PrintableName(ShownName(row));
    std::string lines;
    for (const TReportedMessage& message : row.messages)
      appendMessage((lines += path) += ':', message);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  }

 private:
  const TFileList& list_;
  const TDisplayNames& names_;
};

using TMakeReport = std::unique_ptr<TReportWriter>(const TFileList& list, const TDisplayNames& names);

TMakeReport MakeTextReport;        // PATH:LINE:COLUMN: CODE TEXT
TMakeReport MakeJsonReport;        // every row of the list with its results
TMakeReport MakeGnuReport;         // PATH:LINE:COLUMN: SEVERITY: TEXT [KEY]
TMakeReport MakeCheckstyleReport;  // Checkstyle 4.3 XML
TMakeReport MakeJunitReport;       // JUnit XML, a test case per page
TMakeReport MakeSarifReport;       // SARIF 2.1.0
TMakeReport MakeHtmlReport;        // one HTML page: summary, counts per message, pages

// LINE:COLUMN: SEVERITY: TEXT [KEY] and a line feed, the gnu format's line
// after its path; control bytes in the text escaped.
void AppendPlaceAndMessage(std::string& out, const TReportedMessage& message);

}  // namespace tarvel
