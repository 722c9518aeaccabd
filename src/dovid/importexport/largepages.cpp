#include "dovid/importexport/largepages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void preferLargePages(void *data, size_t size) {
#ifdef __linux__
  constexpr size_t kLargePage = size_t(2) * 1024 * 1024;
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
