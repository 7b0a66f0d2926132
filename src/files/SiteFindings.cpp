#include "files/SiteFindings.h"

#include "files/FilesMessages.h"
#include "files/MessageCatalogue.h"
#include "parse/HErrors.h"

namespace tarvel {

const TMessageDef& TFinding::Def() const { return *MessageCatalogue()[def]; }

void TSiteFindings::RowFinished(const TFinishedRow& row) {
  TRowFindings& kept = files_[row.item.Record->FileName];
  kept = TRowFindings{};
  kept.file = row.item.Record->FileName;
  kept.finished = HasResults(row);
  kept.analysed = row.analysed;
  kept.level = row.level;
  kept.error = row.error;
  kept.suppressed = row.suppressed;
  kept.messages.reserve(row.messages.size());
  for (const TReportedMessage& message : row.messages) {
    const int32_t index = MessageIndex(*message.def);
    if (index < 0) continue;
    kept.messages.push_back({static_cast<uint16_t>(index), message.position, message.length,
                             message.start, std::string(message.text)});
    const int32_t level = message.def->Level();
    if (level <= 2) ++kept.counts.errors;
    if (level == 3) ++kept.counts.warnings;
    kept.counts.brokenLinks += message.def->brokenLink;
  }
}

const TRowFindings& TSiteFindings::Of(const std::string& fileName) const {
  static const TRowFindings kNone;
  const auto found = files_.find(fileName);
  return found == files_.end() ? kNone : found->second;
}

const TRowFindings& TSiteFindings::Of(const TFileListRow& row) const {
  return Of(row.Record->FileName);
}

int64_t TSiteFindings::MessageCount(const TFileList& list) const {
  int64_t count = 0;
  for (int32_t row = 0; row < list.Count(); ++row)
    count += static_cast<int64_t>(Of(list.Rows(row)).messages.size());
  return count;
}

// A page restored from its check record brings its level but not its
// syntax messages: the level says whether it has errors or warnings.
TSiteSummary TSiteFindings::Summary(const TFileList& list) const {
  TSiteSummary summary;
  for (int32_t row = 0; row < list.Count(); ++row) {
    // A style sheet's row is found by the filter, not counted as a page.
    const TRowFindings& found = Of(list.Rows(row));
    if (!found.finished || list.Rows(row).Html() == nullptr) continue;
    ++summary.pages;
    const bool errors = found.counts.errors > 0 || found.level <= 2;
    summary.errorPages += errors;
    summary.warningPages += !errors && (found.counts.warnings > 0 || found.level == 3);
    summary.brokenLinkPages += found.counts.brokenLinks > 0;
    summary.suppressed += found.suppressed;
  }
  return summary;
}

bool TSiteFindings::Passes(const TFileListRow& row, TSiteFilter filter, bool hideNotices) const {
  if (filter == TSiteFilter::All) return true;
  const TRowFindings& found = Of(row);
  const bool errors = found.finished && (found.counts.errors > 0 || found.level <= 2);
  const bool warnings = found.finished && (found.counts.warnings > 0 || found.level == 3);
  switch (filter) {
    case TSiteFilter::All: return true;
    case TSiteFilter::Problems: return errors || (!hideNotices && warnings);
    case TSiteFilter::Errors: return errors;
    case TSiteFilter::BrokenLinks: return found.finished && found.counts.brokenLinks > 0;
    // Files of any kind, checked or not.
    case TSiteFilter::Orphans: return row.Info == FilesText::NotLinked;
  }
  return false;
}

std::string SiteSummaryText(const TSiteSummary& summary) {
  const auto number = [](int64_t value) { return std::to_string(value); };
  return FormatMessage(
      FilesText::SiteSummary,
      {number(summary.pages), number(summary.errorPages), number(summary.warningPages),
       number(summary.brokenLinkPages), number(summary.suppressed)});
}

}  // namespace tarvel
