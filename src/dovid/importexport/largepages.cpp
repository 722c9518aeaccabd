#include "dovid/importexport/largepages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t kLargePage = size_t(2) * 1024 * 1024;

} // namespace

void preferLargePages(void *data, size_t size) {
#ifdef __linux__
  // The advice goes to whole small pages, from the one the buffer starts in: a buffer of its
  // own mapping then takes large pages from its first byte on. Whatever else shares those two
  // small pages only takes large pages as well.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size + page - 1) & ~(page - 1);
  if (size >= kLargePage) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void *allocateOnLargePages(size_t size) {
  void *data = nullptr;
#ifdef __linux__
  if (size >= kLargePage / 4) {
    const size_t whole = (size + kLargePage - 1) & ~(kLargePage - 1);
    data = std::aligned_alloc(kLargePage, whole);
    if (data) madvise(data, whole, MADV_HUGEPAGE);
  } else {
    data = std::malloc(size == 0 ? 1 : size);
  }
#else
  data = std::malloc(size == 0 ? 1 : size);
#endif
  if (!data) throw std::bad_alloc();
  return data;
}

void freeFromLargePages(void *data) {
  std::free(data);
}
