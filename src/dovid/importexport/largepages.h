#pragma once

#include <cstddef>

// Asks the system to back the not yet touched part of a large buffer with large pages. Reading
// a big file fills some hundred megabytes of fresh memory; taken a small page at a time, the
// faults cost more than the reading itself, on virtual machines many times more. A buffer
// smaller than a large page, or a system without them, is left as it is.
void preferLargePages(void *data, size_t size);
