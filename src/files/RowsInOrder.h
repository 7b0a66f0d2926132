// Hands rows to a printer in list order while they become final on several
// threads in any order. A thread that finds the printer busy does not wait
// for it: it goes back to its work, and the printing thread, or the next
// one to find the printer free, prints its row.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvel {

class TRowsInOrder {
 public:
  TRowsInOrder(int32_t count, std::function<void(int32_t row)> print);

  // Marks `row` final, then prints every final row from the first one not
  // yet printed, unless another thread is printing at that moment. Safe to
  // call from several threads at once.
  void MarkFinal(int32_t row);
  // Prints every row not yet printed, final or not. Called once no thread
  // marks rows any more.
  void Finish();

 private:
  // Prints the final rows from `next_` on; the caller holds `printing_`.
  // Returns the first row left unprinted.
  int32_t PrintFinalRows();
  bool IsFinal(int32_t row) const;

  const int32_t count_;
  const std::function<void(int32_t row)> print_;
  std::unique_ptr<std::atomic<bool>[]> final_;
  std::mutex printing_;
  int32_t next_ = 0;  // the first row not yet printed; under printing_
};

}  // namespace tarvel
