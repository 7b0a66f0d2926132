#include "cli/BaselineSink.h"

#include <algorithm>

namespace tarvel {

void TBaselineSink::RowFinished(const TFinishedRow& row) {
  const std::string& fileName = row.item.Record->FileName;
  if (taken_ != nullptr)
    for (const TReportedMessage& message : row.messages) taken_->Add(fileName, message);
  if (known_ == nullptr || row.messages.empty()) {
    report_.RowFinished(row);
    return;
  }
  TFinishedRow left = row;
  std::erase_if(left.messages, [&](const TReportedMessage& message) {
    return known_->Absorb(fileName, message);
  });
  left.suppressed += static_cast<int32_t>(row.messages.size() - left.messages.size());
  // The row's level is that of the findings left, unless its check failed.
  if (row.error.empty()) {
    left.level = 9;
    for (const TReportedMessage& message : left.messages)
      left.level = std::min(left.level, message.def->Level());
  }
  report_.RowFinished(left);
}

}  // namespace tarvel
