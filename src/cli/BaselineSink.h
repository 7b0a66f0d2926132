// Sits between the check job and the report: adds every finding to the
// baseline being written, and passes on only the findings that the
// baseline read does not hold.
#pragma once

#include <cstdint>

#include "files/Baseline.h"
#include "files/CheckJob.h"

namespace tarvel {

class TBaselineSink : public TCheckSink {
 public:
  // `known` filters, `taken` collects; either may be null. Both, and
  // `report`, outlive the sink.
  TBaselineSink(TCheckSink& report, TBaseline* known, TBaseline* taken)
      : report_(report), known_(known), taken_(taken) {}

  // The findings the baseline absorbs count with the row's suppressed ones.
  void RowFinished(const TFinishedRow& row) override;

 private:
  TCheckSink& report_;
  TBaseline* known_;
  TBaseline* taken_;
};

}  // namespace tarvel
