#include "rtl/HeapPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ostrel {

void ConfigureHeap() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);  // keep up to 512 MiB of freed heap
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);   // blocks below 32 MiB come from the reusable heap
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);          // grow the heap in large steps
#endif
}

}  // namespace ostrel
