/*
 * Passes page-size and heap-trimming hints to the kernel and to glibc's allocator; their results
 * are ignored, so a refused hint changes nothing for callers.
 */
#include "platform/os/large_memory.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace plat {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

void AdviseHugePages(void* data, size_t bytes)
{
    // Start rounds up, end down: 5 MiB from address 1 MiB advises 2 to 6 MiB.
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (data && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void ShareHeapArenas()
{
    mallopt(M_ARENA_MAX, 1);
}

void ReturnFreePages()
{
    malloc_trim(0);
}

} // namespace plat
