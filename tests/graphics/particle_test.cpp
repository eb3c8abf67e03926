/*
 * Checks the particle emitter: the random fill of its vertex buffer, the matrix that turns it to
 * the camera, and the draws with the parameters they hand to the effect. The vertices are read
 * back from the recorded buffer and the draws from the device log. Create both fills the buffer
 * and stamps the time, so a test has to seed the generator or install its fake clock before
 * calling it.
 */
#include "fake_clock.h"
#include "graphics/particle.h"
#include "graphics_fixture.h"
#include "platform/os/crt_random.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace graphicstest;

// The run-time generator's sequence, written out independently: r = result / 32767.
class ReferenceRandom {
public:
    explicit ReferenceRandom(uint32_t seed)
        : state_(seed)
    {
    }
    // The state wraps modulo 2^32 and bits 16 to 30 form the result. From seed 0 the state becomes
    // 2531011, whose upper bits give 38, so the first value is 38 / 32767. Both 0 and 1 can occur.
    double Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return ((state_ >> 16) & 0x7FFF) / 32767.0;
    }

private:
    uint32_t state_;
};

// The recording device with an 8 x 8 texture in slot 12.
class Particles : public GraphicsFixture {
protected:
    void SetUp() override
    {
        Start({ { "sys/spark.png", SolidPng(8, 8, 0xFFFFFFFF) } });
        ASSERT_EQ(gm().LoadTexture(kTextureSlot, "sys/spark.png", 0), kTextureSlot);
        std::strcpy(spark.name, "sys/spark.png");
        // The handle is filled in by hand and must name the slot just loaded, since the draw test
        // expects that slot's texture on the device.
        spark.slot = kTextureSlot;
        spark.width = spark.height = 8;
    }

    static constexpr int kTextureSlot = 12;
    TextureHandle spark;
    gpu::Device* device() { return gm().device; }

    // Takes the number of vertices from the buffer's size, so the tests can compare it with the
    // emitter's count. The result is a copy and does not follow later writes to the buffer.
    static std::vector<ParticleVertex> Vertices(const cParticle& p)
    {
        std::vector<ParticleVertex> v(p.vertexBuffer->size() / sizeof(ParticleVertex));
        std::memcpy(v.data(), p.vertexBuffer->bytes().data(), v.size() * sizeof(ParticleVertex));
        return v;
    }
};

TEST_F(Particles, FillDrawsTheGeneratorInTheFixedOrder)
{
    cParticle p;
    p.count = 3;
    p.emitterPoint = { 1, 2, 3, 1 };
    p.sizeBase = 5;
    p.sizeRange = 1;
    p.velocityBase = { -1, -2, -3, 1 };
    p.velocityRange = { 10, 100, 1000, 1 };
    p.value1Base = 7;
    p.value1Range = 3;
    p.value2Base = 0.5f;
    p.value2Range = 4;
    p.colorBase = { 0.1f, 0.2f, 0.3f, 0.4f };
    p.colorRange = { 0.01f, 0.02f, 0.03f, 0.04f };
    // Create takes its numbers from this generator, so the reference below starts from the same
    // seed.
    plat::CrtSrand(1234);
    ASSERT_TRUE(p.Create(device()));
    const auto v = Vertices(p);
    ASSERT_EQ(v.size(), 3u);
    ReferenceRandom r(1234);
    // Each particle uses ten numbers: one for the size, three for the velocity, one for each of
    // the two values and four for the colour. The second particle therefore starts with the
    // eleventh, and one number too many or too few shifts everything after it.
    for (const ParticleVertex& q : v) {
        // The position is the emitter point itself and uses no random number.
        EXPECT_EQ(q.position[0], 1.0f);
        EXPECT_EQ(q.position[1], 2.0f);
        EXPECT_EQ(q.position[2], 3.0f);
        EXPECT_FLOAT_EQ(q.size, static_cast<float>(5 + r.Next() * 1));
        EXPECT_FLOAT_EQ(q.velocity[0], static_cast<float>(-1 + r.Next() * 10));
        EXPECT_FLOAT_EQ(q.velocity[1], static_cast<float>(-2 + r.Next() * 100));
        EXPECT_FLOAT_EQ(q.velocity[2], static_cast<float>(-3 + r.Next() * 1000));
        EXPECT_FLOAT_EQ(q.value1, static_cast<float>(7 + r.Next() * 3));
        // This range is subtracted, unlike the others: with base 0.5 and range 4 the value lies
        // between -3.5 and 0.5.
        EXPECT_FLOAT_EQ(q.value2, static_cast<float>(0.5 - r.Next() * 4));
        const float base[4] = { 0.1f, 0.2f, 0.3f, 0.4f }, range[4] = { 0.01f, 0.02f, 0.03f, 0.04f };
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(q.color[c], static_cast<float>(base[c] + r.Next() * range[c]));
    }
}

TEST_F(Particles, DefaultsSpreadWithinTheirRanges)
{
    cParticle p;
    plat::CrtSrand(99);
    ASSERT_TRUE(p.Create(device()));
    const auto v = Vertices(p);
    ASSERT_EQ(v.size(), 1024u);
    float lowest = 1e9f, highest = -1e9f;
    for (const ParticleVertex& q : v) {
        EXPECT_EQ(q.position[0], 0.0f);
        EXPECT_EQ(q.position[1], 0.0f);
        EXPECT_EQ(q.position[2], 0.0f);
        EXPECT_GE(q.size, 15.0f);
        EXPECT_LE(q.size, 45.0f);
        // Sideways the default speeds spread evenly about zero, while y below is positive
        // throughout, so the particles rise.
        for (int axis : { 0, 2 }) {
            EXPECT_GE(q.velocity[axis], -15.0f);
            EXPECT_LE(q.velocity[axis], 15.0f);
        }
        EXPECT_GE(q.velocity[1], 30.0f);
        EXPECT_LE(q.velocity[1], 60.0f);
        EXPECT_GE(q.value1, 2.0f);
        EXPECT_LE(q.value1, 4.0f);
        EXPECT_GE(q.value2, -4.0f);
        EXPECT_LE(q.value2, 0.0f);
        EXPECT_EQ(q.color[0], 1.0f);
        EXPECT_EQ(q.color[3], 0.0f);
        lowest = std::min(lowest, q.size);
        highest = std::max(highest, q.size);
    }
    // A fill that ignored the range would give one size for all, which cannot be both under 20 and
    // over 40.
    EXPECT_LT(lowest, 20.0f) << "the sizes use their range";
    EXPECT_GT(highest, 40.0f);
}

TEST_F(Particles, SecondCreateChangesNothing)
{
    FakeClock clock(1000);
    cParticle p;
    // A failed Create must leave the emitter uncreated, or the next call would be refused.
    EXPECT_FALSE(p.Create(nullptr));
    ASSERT_TRUE(p.Create(device()));
    EXPECT_EQ(p.creationTime, 1000u);
    EXPECT_EQ(p.drawListKind, 2);
    EXPECT_TRUE(GetOrderingTable().IsRegistered(&p));
    const auto first = Vertices(p);
    const gpu::Buffer* buffer = p.vertexBuffer;
    // Time and size are changed so that a second stamp (1500) or a second fill (sizes from 1000)
    // would show.
    clock.Advance(500);
    p.sizeBase = 1000;
    EXPECT_FALSE(p.Create(device()));
    EXPECT_EQ(p.vertexBuffer, buffer);
    EXPECT_EQ(p.creationTime, 1000u);
    EXPECT_EQ(std::memcmp(first.data(), Vertices(p).data(), first.size() * sizeof(ParticleVertex)), 0);
}

TEST_F(Particles, BillboardFacesCameraOneAtThePositionAndItsOffset)
{
    cParticle p;
    p.position = { 10, 0, 0, 1 };
    p.positionOffset = { 0, 5, 0, 1 };
    // The camera is level with the offset point (10, 5, 0), so the quad's -z side has to face
    // straight along -z. The distance, however, runs from (10, 0, 0) and is the root of 925, about
    // 30.41, not 30.
    GetCameras()[1].position = { 10, 5, -30, 1 };
    p.UpdateBillboardMatrix();
    const dx::Vec3 origin = dx::Vec3TransformCoord({ 0, 0, 0 }, p.world);
    EXPECT_NEAR(origin.x, 10, 1e-5f);
    EXPECT_NEAR(origin.y, 5, 1e-5f);
    EXPECT_NEAR(origin.z, 0, 1e-5f);
    const dx::Vec3 back = dx::Vec3Normalize(dx::Vec3TransformNormal({ 0, 0, -1 }, p.world));
    EXPECT_NEAR(back.z, -1, 1e-5f);
    // Measured from the position alone.
    EXPECT_NEAR(p.cameraDistance, std::sqrt(25.0f + 900.0f), 1e-4f);

    // Here the line of sight is parallel to the world's up axis, where a cross product of the two
    // gives no sideways axis. The matrix still has to turn -z upwards.
    GetCameras()[1].position = { 10, 100, 0, 1 }; // straight above
    p.UpdateBillboardMatrix();
    const dx::Vec3 up = dx::Vec3Normalize(dx::Vec3TransformNormal({ 0, 0, -1 }, p.world));
    EXPECT_NEAR(up.y, 1, 1e-5f);
}

TEST_F(Particles, DrawTellsTheEffectTheTimeSinceCreation)
{
    // Created just before the clock wraps: the difference is taken unsigned.
    for (uint32_t start : { 20000u, 0xFFFFF000u }) {
        SCOPED_TRACE(start);
        FakeClock clock(start);
        cParticle p;
        p.count = 16;
        p.loop = 0;
        p.drawCount = 2;
        p.acceleration = { 1, -2, 3, 1 };
        p.texture = &spark;
        ASSERT_TRUE(p.Create(device()));
        // From 0xFFFFF000, which is 4096 ms before the wrap, the clock arrives at 5904. The
        // unsigned difference is still 10000 ms, which the effect gets as 10 seconds.
        clock.Advance(10000);
        p.UpdateBillboardMatrix();
        log().ClearLogs();
        // Switched on beforehand, so that both the change to 0 during the draws and the return to
        // 1 afterwards can be seen.
        device()->SetRenderState(gpu::RenderState::Lighting, 1);
        p.Draw();
        ASSERT_EQ(log().draws.size(), 2u);
        for (const auto& d : log().draws) {
            EXPECT_EQ(d.primitive, gpu::PrimitiveType::PointList);
            // A point list has one primitive per particle, and drawCount repeats the whole list.
            EXPECT_EQ(d.primitiveCount, 16u);
            EXPECT_EQ(d.Get(gpu::RenderState::Lighting), 0u);
            EXPECT_EQ(d.declaration, p.declaration);
            EXPECT_EQ(d.texture0, gm().textureSlots[kTextureSlot].texture);
            const float* time = d.FindUniform("g_time");
            ASSERT_NE(time, nullptr);
            EXPECT_FLOAT_EQ(*time, 10.0f);
            const float* loop = d.FindUniform("g_loop");
            ASSERT_NE(loop, nullptr);
            EXPECT_EQ(*loop, 0.0f);
            const float* accel = d.FindUniform("g_accel");
            ASSERT_NE(accel, nullptr);
            EXPECT_EQ(std::vector<float>(accel, accel + 3), (std::vector<float> { 1, -2, 3 }));
        }
        uint32_t lighting = 0;
        device()->GetRenderState(gpu::RenderState::Lighting, &lighting);
        EXPECT_EQ(lighting, 1u);
    }
}

TEST_F(Particles, HiddenOrEmptyEmittersDrawNothing)
{
    cParticle hidden, empty, never;
    hidden.Create(device());
    hidden.flags &= ~kDrawnFlag;
    empty.count = 0;
    empty.Create(device());
    log().ClearLogs();
    GetOrderingTable().Draw(device());
    // This emitter was never registered, so the table cannot reach it; it is called directly,
    // without a vertex buffer.
    never.DrawPoints(device());
    EXPECT_TRUE(log().draws.empty());
}

} // namespace
