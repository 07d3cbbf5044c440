// Memory settings of the C library for the game's process.
#include "host/MemoryPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host {

void returnLargeBuffersToSystem() {
#if defined(__GLIBC__)
    // A fixed threshold: glibc otherwise raises it to the size of each mapped buffer freed, up
    // to 32 MB, after which picture buffers come from the heap again. Below it (rows, small
    // pictures, frame lists) the heap serves as before.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace host
