// A 64-bit hash of a run of bytes, taken in slices of a fixed size on
// several threads at once: the same bytes give the same hash whatever the
// number of threads. Not a cryptographic hash: it tells a file changed or
// damaged since it was written, not one forged.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t HashBytes(const char *data, size_t length, int threads = 1);
