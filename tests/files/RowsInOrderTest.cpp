#include "files/RowsInOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

TEST(RowsInOrder, PrintsEachRowOnceTheRowsBeforeItAreFinal) {
  std::vector<int32_t> printed;
  TRowsInOrder rows(4, [&printed](int32_t row) { printed.push_back(row); });
  rows.MarkFinal(1);
  EXPECT_TRUE(printed.empty());
  rows.MarkFinal(0);
  EXPECT_EQ(printed, (std::vector<int32_t>{0, 1}));
  rows.MarkFinal(3);
  EXPECT_EQ(printed, (std::vector<int32_t>{0, 1}));
  rows.Finish();  // row 2 never became final: it is printed all the same
  EXPECT_EQ(printed, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(RowsInOrder, ThreadsMarkingAtOnceGetEveryRowPrintedOnceInOrder) {
  constexpr int32_t kRows = 20000;
  constexpr int32_t kThreads = 4;
  std::vector<int32_t> order(kRows);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<int32_t> printed;
  TRowsInOrder rows(kRows, [&printed](int32_t row) { printed.push_back(row); });
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = static_cast<size_t>(t); i < order.size(); i += kThreads)
        rows.MarkFinal(order[i]);
    });
  for (std::thread& thread : threads) thread.join();
  rows.Finish();
  std::vector<int32_t> everyRow(kRows);
  std::iota(everyRow.begin(), everyRow.end(), 0);
  EXPECT_EQ(printed, everyRow);
}

}  // namespace
}  // namespace tarvel
