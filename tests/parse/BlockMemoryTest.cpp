#include "parse/BlockMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace tarvel {
namespace {

// Every byte of a block is usable, on either side of the huge-page size;
// large blocks start on a huge-page boundary, or huge pages could not back
// them.
TEST(BlockMemoryTest, BlocksAreWholeAndLargeOnesAligned) {
  for (const size_t size : {size_t{1}, size_t{4096}, kHugePageSize - 1, kHugePageSize,
                            kHugePageSize + 1, 3 * kHugePageSize + 12345}) {
    auto* block = static_cast<unsigned char*>(AllocateBlock(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
    if (size >= kHugePageSize) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageSize, 0u) << size;
    }
    std::memset(block, 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
    FreeBlock(block, size);
  }
}

// A vector grown past the huge-page size keeps its items through every move.
TEST(BlockMemoryTest, VectorGrowsAcrossTheHugePageSize) {
  std::vector<uint64_t, TBlockAllocator<uint64_t>> items;
  const size_t count = 3 * kHugePageSize / sizeof(uint64_t);
  for (size_t i = 0; i < count; ++i) items.push_back(i);
  std::vector<uint64_t, TBlockAllocator<uint64_t>> copy = items;
  items.clear();
  items.shrink_to_fit();
  ASSERT_EQ(copy.size(), count);
  EXPECT_EQ(std::accumulate(copy.begin(), copy.end(), uint64_t{0}), count * (count - 1) / 2);
}

}  // namespace
}  // namespace tarvel
