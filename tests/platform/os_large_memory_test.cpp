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

// Blocks below and above the 2 MiB of a huge page: written through, grown with their
// contents kept, shrunk, and given back.
TEST(OsLargeMemory, BlocksKeepTheirContentsWhenGrownOrShrunk)
{
    for (size_t bytes : { size_t(100), size_t(3) << 20 }) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(plat::AllocateLarge(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        for (size_t i = 0; i < bytes; ++i)
            block[i] = static_cast<uint8_t>(i * 7);
        auto* grown = static_cast<uint8_t*>(plat::ReallocateLarge(block, bytes, bytes * 2));
        ASSERT_NE(grown, nullptr);
        bool kept = true;
        for (size_t i = 0; i < bytes; ++i)
            kept = kept && grown[i] == static_cast<uint8_t>(i * 7);
        EXPECT_TRUE(kept);
        std::memset(grown + bytes, 1, bytes);
        auto* shrunk = static_cast<uint8_t*>(plat::ReallocateLarge(grown, bytes * 2, 10));
        ASSERT_NE(shrunk, nullptr);
        EXPECT_EQ(shrunk[9], static_cast<uint8_t>(9 * 7));
        plat::FreeLarge(shrunk);
    }
    plat::FreeLarge(nullptr);
}

// A block of the size just given back is that memory again (the heap's way) and holds zeros, and
// so does the part a block grows by.
TEST(OsLargeMemory, BlocksStartAsZerosWhereverTheMemoryWasUsedBefore)
{
    auto usedBefore = [](size_t bytes) {
        auto* used = static_cast<uint8_t*>(plat::AllocateLarge(bytes));
        std::memset(used, 0xAB, bytes);
        plat::FreeLarge(used);
    };
    auto zerosIn = [](const uint8_t* block, size_t from, size_t to) {
        size_t zeros = 0;
        for (size_t i = from; i < to; ++i)
            zeros += block[i] == 0;
        return zeros;
    };
    for (size_t bytes : { size_t(100), size_t(3) << 20 }) {
        SCOPED_TRACE(bytes);
        usedBefore(bytes);
        auto* block = static_cast<uint8_t*>(plat::AllocateLarge(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(zerosIn(block, 0, bytes), bytes);
        plat::FreeLarge(block);

        usedBefore(bytes);
        auto* small = static_cast<uint8_t*>(plat::AllocateLarge(1));
        small[0] = 1;
        auto* grown = static_cast<uint8_t*>(plat::ReallocateLarge(small, 1, bytes));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[0], 1);
        EXPECT_EQ(zerosIn(grown, 1, bytes), bytes - 1);
        plat::FreeLarge(grown);
    }
}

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
