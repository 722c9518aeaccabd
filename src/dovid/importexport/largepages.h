#pragma once

#include <cstddef>

// Large buffers on large pages. Reading a big file fills some hundred megabytes of fresh
// memory; taken a small page at a time, the faults cost more than the reading itself, on
// virtual machines many times more.

// Asks the system to back the not yet touched part of a buffer with large pages, where whole
// ones fit. A buffer smaller than a large page, or a system without them, is left as it is.
void preferLargePages(void *data, size_t size);

// Memory of at least `size` bytes: from a quarter of a large page on, whole large pages that
// start on one, so that every byte of it can take them. Throws std::bad_alloc when there is
// none.
void *allocateOnLargePages(size_t size);
void freeFromLargePages(void *data);

// For the scratch buffers of a parse: std::vector<T, LargePageAllocator<T>>.
template <typename T> struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U> LargePageAllocator(const LargePageAllocator<U> &) {}

  T *allocate(size_t count) { return static_cast<T *>(allocateOnLargePages(count * sizeof(T))); }
  void deallocate(T *data, size_t) { freeFromLargePages(data); }

  friend bool operator==(const LargePageAllocator &, const LargePageAllocator &) { return true; }
};
