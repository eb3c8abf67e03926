// The soak's reading of the memory the game holds (driver/memory_reading.h).
#include "driver/memory_reading.h"
#include "graphics/graphics_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class MemoryReadingTest : public graphicstest::GraphicsFixture {};

// A texture's pixels, which come with drawing it or a reset of the device, and the recording
// backend's logs, which come and go with the draws, are left out; memory kept besides them
// shows in full.
TEST_F(MemoryReadingTest, LeavesOutTheTexturesPixelsAndTheLogsButNotWhatIsKept)
{
    constexpr int kSlot = 100;
    const double before = e2e::TakeMemoryReading().heldKb;

    const std::vector<unsigned char> png = graphicstest::SolidPng(512, 512, 0xFF336699u); // 1 MB of pixels
    const double heapBeforeTexture = e2e::HeapInUseKb();
    ASSERT_EQ(gm().LoadTextureFromMemory(kSlot, "reading/texture", png.data(), static_cast<uint32_t>(png.size())), kSlot);
    ASSERT_GE(e2e::HeapInUseKb() - heapBeforeTexture, 1024.0);
    const float triangle[9] = {};
    gm().device->SetFVF(gpu::kFvfXyz);
    gm().device->SetTexture(0, gm().textureSlots[kSlot].texture);
    ASSERT_EQ(gm().device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, triangle, 12), gpu::kOk);
    gm().device->SetTexture(0, nullptr);
    ASSERT_FALSE(log().draws.empty());

    const e2e::MemoryReading withTexture = e2e::TakeMemoryReading();
    EXPECT_NEAR(withTexture.heldKb, before, 32.0);
    EXPECT_TRUE(log().draws.empty());
    EXPECT_GT(withTexture.residentKb, 0.0);

    const auto kept = std::make_unique<std::vector<char>>(2 << 20, 'k');
    EXPECT_NEAR(e2e::TakeMemoryReading().heldKb - before, 2048.0, 32.0);
    gm().ReleaseTexture(kSlot);
}

// One content code for each set of counts: no count spills into another's place, and counts
// past the largest are held to it.
TEST(ContentCodeTest, DiffersExactlyWhenACountDoes)
{
    using e2e::CacheCounts;
    const CacheCounts counts[] = {
        { 0, 0, 0, 0 },
        { 1, 0, 0, 0 },
        { 0, 1, 0, 0 },
        { 0, 0, 1, 0 },
        { 0, 0, 0, 1 },
        { 0, 0, 0, 0x7FFF },
        { 0, 0, 1, 0x7FFF },
        { 22, 103, 28, 41 },
        { 22, 103, 28, 42 },
    };
    for (const CacheCounts& a : counts)
        for (const CacheCounts& b : counts)
            EXPECT_EQ(e2e::ContentCode(a) == e2e::ContentCode(b), &a == &b)
                << a.models << "/" << a.textures << "/" << a.oggSources << "/" << a.idleClones << " against "
                << b.models << "/" << b.textures << "/" << b.oggSources << "/" << b.idleClones;
    EXPECT_EQ(e2e::ContentCode({ 0, 0, 0, 40000 }), e2e::ContentCode({ 0, 0, 0, 0x7FFF }));
    EXPECT_EQ(e2e::ContentCode({ -3, 0, 0, 0 }), e2e::ContentCode({}));
}

} // namespace
