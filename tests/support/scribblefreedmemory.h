#pragma once

// Included by exactly one file of a test program. Freed memory is overwritten, so that a library
// built without the sanitizer (Qt) that uses an object after its deletion reads garbage and fails
// at once, instead of finding the old contents still there.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
  return "max_free_fill_size=4096";
}
#else
#include <malloc.h>

namespace {
[[maybe_unused]] const bool freedMemoryScribbled = mallopt(M_PERTURB, 0xa5) == 1;
} // namespace
#endif
