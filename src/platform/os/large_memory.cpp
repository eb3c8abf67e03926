#include "platform/os/large_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace plat {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// A mapped block starts with its length, keeping the data 16-byte aligned; a heap block
// starts with 0.
constexpr size_t kHeader = 16;

} // namespace

void AdviseHugePages(void* data, size_t bytes)
{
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

void* AllocateLarge(size_t bytes)
{
    const size_t total = bytes + kHeader;
    unsigned char* block = nullptr;
    size_t mapped = 0;
    if (bytes >= kHugePage) {
        mapped = (total + kHugePage - 1) & ~(kHugePage - 1);
        void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return nullptr;
        block = static_cast<unsigned char*>(m);
        AdviseHugePages(block, mapped);
    } else {
        block = static_cast<unsigned char*>(std::calloc(1, total));
        if (!block)
            return nullptr;
    }
    std::memcpy(block, &mapped, sizeof mapped);
    return block + kHeader;
}

void FreeLarge(void* data)
{
    if (!data)
        return;
    unsigned char* block = static_cast<unsigned char*>(data) - kHeader;
    size_t mapped = 0;
    std::memcpy(&mapped, block, sizeof mapped);
    if (mapped)
        munmap(block, mapped);
    else
        std::free(block);
}

void* ReallocateLarge(void* data, size_t oldBytes, size_t newBytes)
{
    void* moved = AllocateLarge(newBytes);
    if (!moved)
        return nullptr;
    if (data)
        std::memcpy(moved, data, oldBytes < newBytes ? oldBytes : newBytes);
    FreeLarge(data);
    return moved;
}

} // namespace plat
