#include "files/SiteFindings.h"

#include "files/FilesMessages.h"
#include "files/MessageCatalogue.h"
#include "parse/HErrors.h"

namespace tarvel {

const TMessageDef& TFinding::Def() const { return *MessageCatalogue()[def]; }

void TSiteFindings::Reset(int32_t rows) {
  rows_.clear();
  rows_.resize(static_cast<size_t>(std::max(rows, 0)));
  Suppressed = 0;
}

void TSiteFindings::RowFinished(const TFinishedRow& row) {
  if (row.row < 0) return;
  if (static_cast<size_t>(row.row) >= rows_.size()) rows_.resize(static_cast<size_t>(row.row) + 1);
  TRowFindings& kept = rows_[static_cast<size_t>(row.row)];
  kept = TRowFindings{};
  kept.finished = row.item.Html() != nullptr;
  kept.analysed = row.analysed;
  kept.level = row.level;
  kept.error = row.error;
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

const TRowFindings& TSiteFindings::Row(int32_t row) const {
  static const TRowFindings kNone;
  return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[static_cast<size_t>(row)]
                                                             : kNone;
}

int64_t TSiteFindings::MessageCount() const {
  int64_t count = 0;
  for (const TRowFindings& row : rows_) count += static_cast<int64_t>(row.messages.size());
  return count;
}

// A page restored from its check record brings its level but not its
// syntax messages: the level says whether it has errors or warnings.
TSiteSummary TSiteFindings::Summary() const {
  TSiteSummary summary;
  for (const TRowFindings& row : rows_) {
    if (!row.finished) continue;
    ++summary.pages;
    const bool errors = row.counts.errors > 0 || row.level <= 2;
    summary.errorPages += errors;
    summary.warningPages += !errors && (row.counts.warnings > 0 || row.level == 3);
    summary.brokenLinkPages += row.counts.brokenLinks > 0;
  }
  summary.suppressed = Suppressed;
  return summary;
}

bool TSiteFindings::Passes(int32_t row, TSiteFilter filter, bool hideNotices) const {
  if (filter == TSiteFilter::All) return true;
  const TRowFindings& found = Row(row);
  if (!found.finished) return false;
  const bool errors = found.counts.errors > 0 || found.level <= 2;
  switch (filter) {
    case TSiteFilter::All: return true;
    case TSiteFilter::Problems:
      return errors || (!hideNotices && (found.counts.warnings > 0 || found.level == 3));
    case TSiteFilter::Errors: return errors;
    case TSiteFilter::BrokenLinks: return found.counts.brokenLinks > 0;
  }
  return false;
}

std::string SiteSummaryText(const TSiteSummary& summary) {
  const auto number = [](int64_t value) { return std::to_string(value); };
  return FormatMessage(FilesText::SiteSummary,
                       {number(summary.pages), number(summary.errorPages),
                        number(summary.warningPages), number(summary.brokenLinkPages),
                        number(summary.suppressed)});
}

}  // namespace tarvel
