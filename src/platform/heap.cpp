#include "platform/heap.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace tv {

void returnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
    // A fixed threshold also ends the library's own raising of it. 1 MiB: pages and texts go
    // straight to the system and back, while the many small blocks of a parse stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

} // namespace tv
