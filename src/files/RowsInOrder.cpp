#include "files/RowsInOrder.h"

#include <utility>

namespace tarvel {

TRowsInOrder::TRowsInOrder(int32_t count, std::function<void(int32_t row)> print)
    : count_(count),
      print_(std::move(print)),
      final_(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count))) {}

bool TRowsInOrder::IsFinal(int32_t row) const {
  return row < count_ && final_[static_cast<size_t>(row)].load(std::memory_order_acquire);
}

int32_t TRowsInOrder::PrintFinalRows() {
  while (IsFinal(next_)) print_(next_++);
  return next_;
}

void TRowsInOrder::MarkFinal(int32_t row) {
  final_[static_cast<size_t>(row)].store(true, std::memory_order_release);
  // A row marked while this thread held the printer, by a thread that then
  // found it busy, is taken up here after letting go; should that be missed,
  // the next mark or Finish prints it.
  for (;;) {
    std::unique_lock lock(printing_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const int32_t unprinted = PrintFinalRows();
    lock.unlock();
    if (!IsFinal(unprinted)) return;
  }
}

void TRowsInOrder::Finish() {
  const std::lock_guard lock(printing_);
  while (next_ < count_) print_(next_++);
}

}  // namespace tarvel
