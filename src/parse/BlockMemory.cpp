#include "parse/BlockMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace tarvel {

void* AllocateBlock(size_t size) {
  if (size < kHugePageSize) return ::operator new(size);
  // Mapped with a huge page's worth to spare, then trimmed to an aligned
  // start: only aligned huge pages can back it.
  const size_t mapped = size + kHugePageSize;
  if (mapped < size) throw std::bad_alloc();
  void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(map);
  const uintptr_t aligned = (start + kHugePageSize - 1) & ~(uintptr_t{kHugePageSize} - 1);
  if (aligned > start) ::munmap(map, aligned - start);
  if (const uintptr_t end = aligned + size; end < start + mapped)
    ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, size, MADV_HUGEPAGE);  // only a hint: without huge pages all still works
  return block;
}

void FreeBlock(void* block, size_t size) noexcept {
  if (size < kHugePageSize)
    ::operator delete(block);
  else
    ::munmap(block, size);
}

}  // namespace tarvel
