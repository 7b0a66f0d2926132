#include "cli/RunSummary.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "cli/CliMessages.h"
#include "parse/HErrors.h"

namespace tarvel {

void TRunSummary::Add(const TFinishedRow& row) {
  if (!HasResults(row)) return;
  pages += row.item.Html() != nullptr;
  suppressed += row.suppressed;
  for (const TReportedMessage& message : row.messages) {
    ++messagesByLevel[static_cast<size_t>(std::clamp(message.def->Level(), 0, 3))];
    warnings += SeverityOf(*message.def) == TSeverity::Warning;
    brokenLinks += message.def->brokenLink;
  }
}

std::string SummaryLine(const TRunSummary& summary) {
  const auto number = [](int64_t value) { return std::to_string(value); };
  const int64_t messages =
      std::accumulate(summary.messagesByLevel.begin(), summary.messagesByLevel.end(), int64_t{0});
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
  const auto& level = summary.messagesByLevel;
  return FormatMessage(CliText::Summary,
                       {number(summary.pages), number(messages), number(level[0]), number(level[1]),
                        number(level[2]), number(level[3]), number(summary.brokenLinks),
                        number(summary.suppressed), seconds});
}

bool TFailPolicy::RowFails(const TFinishedRow& row) const {
  if (!HasResults(row)) return false;
  if (row.level <= 2) return true;
  return std::any_of(
      row.messages.begin(), row.messages.end(),
      [&](const TReportedMessage& message) { return level <= SeverityOf(*message.def); });
}

bool TFailPolicy::TooManyWarnings(const TRunSummary& summary) const {
  return maxWarnings >= 0 && summary.warnings > maxWarnings;
}

}  // namespace tarvel
