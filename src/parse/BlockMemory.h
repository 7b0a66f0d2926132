// Memory for a page's large, short-lived arrays: the blocks a tree's nodes
// are carved from and the parser's lists of nodes and open elements, which
// grow with the page.
#pragma once

#include <cstddef>
#include <new>

namespace tarvel {

// From this size on a block is mapped on its own, aligned and marked for
// huge pages: faulting in fresh memory 4 KB at a time costs more than
// filling it, and a huge page is one fault for 512 of those.
inline constexpr size_t kHugePageSize = 2 * 1024 * 1024;

// Whether this build runs under AddressSanitizer, which wants every block
// allocated and freed on its own so that it can watch it and check for
// leaks. GCC tells by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// `size` bytes aligned for any type; throws std::bad_alloc.
void* AllocateBlock(size_t size);
// Frees a block from AllocateBlock of that `size`.
void FreeBlock(void* block, size_t size) noexcept;

// A standard allocator drawing from AllocateBlock, for vectors that a huge
// page can make as long as its text.
template <class T>
struct TBlockAllocator {
  using value_type = T;

  TBlockAllocator() = default;
  template <class U>
  explicit TBlockAllocator(const TBlockAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBlock(count * sizeof(T)));
  }
  void deallocate(T* items, size_t count) noexcept { FreeBlock(items, count * sizeof(T)); }

  template <class U>
  bool operator==(const TBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tarvel
