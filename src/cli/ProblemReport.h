// The report of a site's problems, as the desktop program's problems window
// saves it and as tarvel-check --format=html writes it: one self-contained
// HTML page in Japanese with the summary, the counts per message and a
// section per page; or the same messages as CSV. Every text taken from the
// pages (file names, messages quoting page text) is escaped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/FileList.h"
#include "files/SiteFindings.h"

namespace tarvel {

// How the report names a row's file.
using TRowName = std::function<std::string(int32_t row)>;

std::string ProblemReportHtml(const TSiteFindings& findings, const TFileList& list,
                              const TRowName& name);
// A header line, then a line per message: file, line, column, level, code,
// key, message; fields quoted as RFC 4180 has it, lines ended by CR LF.
std::string ProblemReportCsv(const TSiteFindings& findings, const TFileList& list,
                             const TRowName& name);

}  // namespace tarvel
