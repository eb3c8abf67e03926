#include "platform/os/large_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

namespace {

TEST(OsLargeMemory, LargeVectorsStartAsZeros)
{
    const auto v = plat::LargeZeroedVector<uint32_t>(size_t(5) << 20);
    ASSERT_EQ(v.size(), size_t(5) << 20);
    EXPECT_EQ(v.front(), 0u);
    EXPECT_EQ(v[v.size() / 2], 0u);
    EXPECT_EQ(v.back(), 0u);
}

// A large block freed in the middle of the heap stays resident until its pages are given back.
TEST(OsLargeMemory, TheHeapsFreePagesGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps a heap of its own";
#endif
    auto residentBytes = [] {
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    };
    constexpr size_t kBytes = size_t(16) << 20;
    // The heap, not a mapping of its own, as for a vector once the heap has grown past its size.
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 32 << 20), 1);
    auto* block = static_cast<uint8_t*>(std::malloc(kBytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBytes);
    auto* after = static_cast<uint8_t*>(std::malloc(size_t(1) << 20)); // keeps the block off the top
    ASSERT_GT(after, block);
    std::free(block);
    const size_t before = residentBytes();
    plat::ReturnFreePages();
    EXPECT_GT(before - std::min(before, residentBytes()), kBytes / 2);
    std::free(after);
}

} // namespace
