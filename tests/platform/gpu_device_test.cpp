/*
 * Checks the device's rules for state, reset, loss, drawing and resource lifetime without a GPU,
 * by reading back what reached a backend that records its calls. The fixture gives the backend to
 * the device and keeps a plain pointer to it, so a test drives the device and then inspects the
 * log. Objects handed out by the device are reference counted, and each test releases its own
 * before the fixture drops the device. The last test works through the driver instead, steered by
 * a global test configuration.
 */
#include "platform/gpu/device.h"
#include "platform/gpu/driver.h"
#include "platform/gpu/recording_backend.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace gpu;

class RecordingDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer has to be taken before the move, because the unique_ptr is null
        // afterwards. From then on the device owns the backend.
        auto backend = std::make_unique<RecordingBackend>();
        log = backend.get();
        PresentParams p;
        p.backBufferWidth = 1280;
        p.backBufferHeight = 720;
        device = new Device(std::move(backend), p, kCreateHardwareVertexProcessing);
    }
    // Runs after every test in the fixture, so a test that releases the device itself must put a
    // live one in its place.
    void TearDown() override { device->Release(); }

    // The caller owns the returned reference. The check is an EXPECT because gtest's ASSERT macros
    // only work in functions returning void; if creation fails, the test carries on with whatever
    // the pointer holds, null unless the device wrote to it.
    Texture* MakeTexture(Pool pool, uint32_t usage = 0, uint32_t w = 4, uint32_t h = 4)
    {
        Texture* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, usage, Format::A8R8G8B8, pool, &t), kOk);
        return t;
    }

    Device* device = nullptr;
    // Not owned: it dangles once the device made in SetUp is gone.
    RecordingBackend* log = nullptr;
};

TEST_F(RecordingDevice, DefaultsAreRestoredByReset)
{
    struct {
        RenderState state;
        uint32_t value;
    } defaults[] = {
        { RenderState::ZEnable, 1 },
        { RenderState::ZWriteEnable, 1 },
        { RenderState::ZFunc, kCmpLessEqual },
        { RenderState::AlphaBlendEnable, 0 },
        { RenderState::SrcBlend, kBlendOne },
        { RenderState::DestBlend, kBlendZero },
        { RenderState::AlphaFunc, kCmpAlways },
        { RenderState::StencilMask, 0xFFFFFFFFu },
        { RenderState::CullMode, kCullCcw },
        { RenderState::Lighting, 1 },
        { RenderState::Ambient, 0 },
    };
    // XOR with a nonzero constant changes any value, so no state can pass by still holding its
    // default: ZEnable goes from 1 to 0x5B and Ambient from 0 to 0x5A.
    for (const auto& d : defaults)
        device->SetRenderState(d.state, d.value ^ 0x5A);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopAdd);
    // The translation sits in the matrix's last row, so m[3][0] is 1 here and must be back at 0
    // after the reset.
    dx::Matrix m = dx::MatrixTranslation(1, 2, 3);
    device->SetTransform(TransformType::World, &m);
    device->LightEnable(0, true);

    PresentParams p = device->presentParams();
    p.backBufferWidth = 640;
    p.backBufferHeight = 360;
    ASSERT_EQ(device->Reset(&p), kOk);
    for (const auto& d : defaults) {
        uint32_t v = 0;
        device->GetRenderState(d.state, &v);
        EXPECT_EQ(v, d.value) << static_cast<int>(d.state);
    }
    EXPECT_EQ(device->state().Get(TextureStageState::ColorOp), kTopModulate);
    // AlphaOp and AddressU were not touched above, so these two lines pin the default values
    // themselves rather than their restoration.
    EXPECT_EQ(device->state().Get(TextureStageState::AlphaOp), kTopSelectArg1);
    EXPECT_EQ(device->state().sampler[0][static_cast<int>(SamplerState::AddressU)], kAddressWrap);
    EXPECT_EQ(device->state().Get(TransformType::World).m[3][0], 0.0f);
    EXPECT_FALSE(device->state().lightEnabled);
    // No viewport was ever set here; it has to follow the new back buffer size.
    Viewport vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.width, 640u);
    EXPECT_EQ(vp.height, 360u);
    // Only the reset is logged as a configuration. Creating the device at 1280 x 720 adds no
    // entry, which is why entry 0 already has the new width.
    ASSERT_EQ(log->configurations.size(), 1u);
    EXPECT_EQ(log->configurations[0].backBufferWidth, 640u);
}

TEST_F(RecordingDevice, StateBlockRecordsWithoutApplyingThenApplies)
{
    ASSERT_EQ(device->BeginStateBlock(), kOk);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, kTopAdd);
    StateBlock* block = nullptr;
    ASSERT_EQ(device->EndStateBlock(&block), kOk);
    // The setters between Begin and End went into the block alone, so the device still reports its
    // defaults.
    EXPECT_EQ(device->state().Get(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device->state().Get(TextureStageState::AlphaOp), kTopSelectArg1);
    ASSERT_EQ(block->entries().size(), 3u);

    device->SetRenderState(RenderState::DestBlend, kBlendOne);
    block->Apply();
    EXPECT_EQ(device->state().Get(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->state().Get(RenderState::SrcBlend), kBlendSrcAlpha);
    EXPECT_EQ(device->state().Get(TextureStageState::AlphaOp), kTopAdd);
    // States the block does not name keep their value.
    EXPECT_EQ(device->state().Get(RenderState::DestBlend), kBlendOne);
    block->Release();
}

TEST_F(RecordingDevice, ResetRefusedWhileDefaultPoolObjectsOrSurfaceReferencesLive)
{
    PresentParams p = device->presentParams();
    struct Blocker {
        const char* what;
        // The common base pointer as return type lets one loop handle textures, state blocks and
        // surfaces. Each function returns an object with one reference, which the loop releases.
        std::function<DeviceObject*()> make;
    } blockers[] = {
        { "render target", [&] { return MakeTexture(Pool::Default, kUsageRenderTarget); } },
        { "state block",
            [&] {
                // Even a block that recorded nothing holds up a reset.
                StateBlock* b = nullptr;
                device->BeginStateBlock();
                device->EndStateBlock(&b);
                return b;
            } },
        { "back buffer reference",
            [&] {
                Surface* s = nullptr;
                device->GetRenderTarget(0, &s);
                return s;
            } },
        { "depth reference",
            [&] {
                Surface* s = nullptr;
                device->GetDepthStencilSurface(&s);
                return s;
            } },
    };
    for (auto& b : blockers) {
        SCOPED_TRACE(b.what);
        DeviceObject* object = b.make();
        // A refused reset is not without effect: the device stays in the not-reset state and
        // Present fails until a later reset succeeds. Releasing the blocker first makes that
        // possible, and the next case then starts from a working device.
        EXPECT_EQ(device->Reset(&p), kInvalidCall);
        EXPECT_EQ(device->TestCooperativeLevel(), kDeviceNotReset);
        EXPECT_EQ(device->Present(), kDeviceLost);
        object->Release();
        EXPECT_EQ(device->Reset(&p), kOk);
        EXPECT_EQ(device->TestCooperativeLevel(), kOk);
    }
    // Managed textures survive a reset.
    Texture* managed = MakeTexture(Pool::Managed);
    EXPECT_EQ(device->Reset(&p), kOk);
    managed->Release();
}

TEST_F(RecordingDevice, LostDeviceCycle)
{
    // The count is used up by TestCooperativeLevel alone: its first two calls report the device
    // lost and the third reports it ready for a reset. The Present and the early Reset in between
    // fail without shortening the wait.
    device->SimulateDeviceLoss(2);
    EXPECT_EQ(device->Present(), kDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kDeviceLost);
    PresentParams p = device->presentParams();
    EXPECT_EQ(device->Reset(&p), kDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kDeviceNotReset);
    // Draws while not reset are dropped without error.
    device->SetFVF(kFvfXyz);
    float tri[9] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, 12), kOk);
    // The draw returned kOk, so only the empty log shows that it was dropped.
    EXPECT_TRUE(log->draws.empty());
    EXPECT_EQ(device->Reset(&p), kOk);
    EXPECT_EQ(device->Present(), kOk);
}

TEST_F(RecordingDevice, DrawsLogResolvedStateAndRejectBadSources)
{
    // 12 bytes of position and 4 of colour make the 16-byte stride that the format set below
    // needs. Only the first vertex is nonzero, since the log is checked for the first position.
    struct V {
        float x, y, z;
        uint32_t c;
    } quad[4] = { { 1, 2, 3, 0xFFFFFFFF }, {}, {}, {} };
    EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 16), kInvalidCall); // no format
    device->SetFVF(kFvfXyz | kFvfDiffuse);
    EXPECT_EQ(
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 8), kInvalidCall); // stride short
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 16), kOk);
    // Three draws were issued, so a count of one also proves that the two rejected calls logged
    // nothing.
    ASSERT_EQ(log->draws.size(), 1u);
    EXPECT_EQ(log->draws[0].vertexCount, 4u);
    EXPECT_EQ(log->draws[0].Get(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(log->draws[0].firstPosition.z, 3.0f);

    Buffer* vb = nullptr;
    // 48 bytes hold four vertices at a stride of 12, exactly what a strip of two triangles (2 + 2
    // vertices) reads from vertex 0.
    ASSERT_EQ(device->CreateVertexBuffer(48, kUsageWriteOnly, 0, Pool::Managed, &vb), kOk);
    device->SetFVF(kFvfXyz);
    device->SetStreamSource(0, vb, 0, 12);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kOk);
    // Five vertices would read past the buffer's four.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2), kInvalidCall);
    // The buffer is still bound to stream 0 here. Giving up the test's reference must also clear
    // the binding, or the stream would be left pointing at a dead buffer.
    vb->Release();
    EXPECT_EQ(device->state().streams[0].buffer, nullptr);
}

TEST_F(RecordingDevice, LogsKeepEveryFrameUpToTheLimitThenOnlyTheFramePresented)
{
    struct V {
        float x, y, z;
    } quad[4] = {};
    device->SetFVF(kFvfXyz);
    // One frame: `n` draws marked by their z, a clear, then the present.
    const auto frame = [&](int n, float z) {
        // The log keeps a draw's first position, so marking one vertex is enough to tell which
        // frame a draw came from.
        quad[0].z = z;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 12), kOk);
        ASSERT_EQ(device->Clear(kClearTarget, 0, 1.0f, 0), kOk);
        ASSERT_EQ(device->Present(), kOk);
    };
    const size_t perFrame = 100;
    // Integer division rounds down, so these frames together never exceed the limit and nothing
    // may be discarded yet.
    const size_t framesInLimit = RecordingBackend::kLogLimit / perFrame;
    for (size_t f = 0; f < framesInLimit; ++f)
        frame(perFrame, static_cast<float>(f));
    EXPECT_EQ(log->draws.size(), framesInLimit * perFrame) << "within the limit every frame stays";
    EXPECT_EQ(log->draws.front().firstPosition.z, 0.0f);
    EXPECT_EQ(log->clears.size(), framesInLimit);

    // The frame that passes the limit is all that stays, and so on for each frame after it.
    frame(perFrame, 1000.0f);
    // Passing the limit drops the earlier frames whole, leaving the 100 draws of the newest.
    ASSERT_EQ(log->draws.size(), perFrame);
    EXPECT_EQ(log->draws.front().firstPosition.z, 1000.0f);
    for (int f = 0; f < 100; ++f)
        frame(perFrame, 2000.0f + f);
    EXPECT_LE(log->draws.size(), RecordingBackend::kLogLimit + perFrame);
    EXPECT_EQ(log->draws.back().firstPosition.z, 2099.0f);

    // A frame larger than the limit is kept whole.
    frame(RecordingBackend::kLogLimit + 10, 5000.0f);
    // The second oversized frame must replace the first, not join it: the count stays at the limit
    // plus 10 and the front draw carries the newer mark.
    frame(RecordingBackend::kLogLimit + 10, 6000.0f);
    EXPECT_EQ(log->draws.size(), RecordingBackend::kLogLimit + 10);
    EXPECT_EQ(log->draws.front().firstPosition.z, 6000.0f);
}

TEST_F(RecordingDevice, IndexedDrawsStayInsideTheirVertices)
{
    Buffer* vb = nullptr;
    Buffer* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * 12, 0, kFvfXyz, Pool::Managed, &vb), kOk);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, false, Pool::Managed, &ib), kOk);
    void* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    // Two triangles sharing the edge between vertices 1 and 2. The highest index, 3, is what the
    // range checks below turn on.
    const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    device->SetFVF(kFvfXyz);
    device->SetStreamSource(0, vb, 0, 12);
    EXPECT_EQ(
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kInvalidCall); // no indices
    device->SetIndices(ib);
    // After the type come base vertex, lowest index, vertex count, first index and triangle count.
    // Two triangles read all six indices and reach vertices 0 to 3, so both buffers are used to
    // their very ends.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kOk);
    EXPECT_TRUE(log->draws.back().indexed);
    // Index 3 lies outside a declared range of three vertices; six more indices than there are.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 2), kInvalidCall);
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer ends at 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2), kInvalidCall);
    // A base vertex that pushes the range past the buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 2), kInvalidCall);
    ib->Release();
    vb->Release();
}

TEST_F(RecordingDevice, TextureSurfaceReferencesKeepTheTexture)
{
    Texture* t = MakeTexture(Pool::Default, kUsageRenderTarget, 800, 600);
    Surface* s = nullptr;
    // Taking a level's surface adds a reference to the texture itself, hence the count of 2.
    ASSERT_EQ(t->GetSurfaceLevel(0, &s), kOk);
    EXPECT_EQ(t->RefCount(), 2u);
    SurfaceDesc d;
    s->GetDesc(&d);
    EXPECT_EQ(d.width, 800u);
    EXPECT_EQ(d.height, 600u);
    EXPECT_EQ(d.pool, Pool::Default);
    // The surface's reference keeps the texture alive, so it still blocks a reset until the
    // surface is released too.
    t->Release();
    EXPECT_GT(device->ResetBlockers(), 0);
    s->Release();
    EXPECT_EQ(device->ResetBlockers(), 0);
    LockedRect r;
    Texture* rt = MakeTexture(Pool::Default, kUsageRenderTarget);
    EXPECT_EQ(rt->LockRect(0, &r, 0), kInvalidCall);
    rt->Release();
}

TEST_F(RecordingDevice, LockGivesPitchAndUnlockUploads)
{
    Texture* t = MakeTexture(Pool::Managed, 0, 3, 2);
    LockedRect r;
    ASSERT_EQ(t->LockRect(0, &r, 0), kOk);
    // Three texels of 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(r.pitch, 12);
    // A level can't be locked twice. The refused call must leave the first lock's pointer usable,
    // as the next line writes through it.
    EXPECT_EQ(t->LockRect(0, &r, 0), kInvalidCall);
    // Texel 5 is row 1, column 2 (1 * 3 + 2), the last of the 3 x 2 texture.
    static_cast<uint32_t*>(r.bits)[5] = 0x12345678;
    // Read after the lock, so the difference counts only what the unlock uploads.
    int before = log->uploads;
    ASSERT_EQ(t->UnlockRect(0), kOk);
    EXPECT_EQ(log->uploads, before + 1);
    EXPECT_EQ(t->pixels()[5], 0x12345678u);
    t->Release();
}

TEST_F(RecordingDevice, ObjectsOutlivingTheDeviceAreDetached)
{
    Texture* t = MakeTexture(Pool::Managed);
    device->Release();
    // TearDown needs a device to release. This one has its own backend, so `log` must not be used
    // from here on.
    device = new Device(std::make_unique<RecordingBackend>(), PresentParams { 8, 8 }, 0);
    EXPECT_EQ(t->device(), nullptr);
    LockedRect r;
    // With its device gone, the texture can still be locked and unlocked.
    EXPECT_EQ(t->LockRect(0, &r, 0), kOk);
    EXPECT_EQ(t->UnlockRect(0), kOk);
    t->Release();
}

TEST(GpuDriver, ForcedFailuresAndCaps)
{
    DriverTestConfig& config = GetDriverTestConfig();
    // The configuration is global to the process, so it is cleared here and again at the end to
    // keep forced failures out of other tests.
    config = {};
    config.forceRecording = true;
    Driver* driver = Driver::Create();
    ASSERT_NE(driver, nullptr);
    PresentParams p { 64, 32 };
    Device* device = nullptr;
    config.failHardwareDevice = true;
    EXPECT_LT(driver->CreateDevice(nullptr, kCreateHardwareVertexProcessing, &p, &device), 0);
    // The forced failure is still switched on, but it applies only to hardware vertex processing,
    // so the software request succeeds.
    ASSERT_EQ(driver->CreateDevice(nullptr, kCreateSoftwareVertexProcessing, &p, &device), kOk);
    EXPECT_EQ(device->creationFlags(), uint32_t(kCreateSoftwareVertexProcessing));
    Caps caps;
    driver->GetDeviceCaps(&caps);
    EXPECT_GE(caps.pixelShaderVersion, PixelShaderVersion(2, 0));
    // Caps are worked out from the configuration on each query: the same driver now reports a
    // lower version without being created again.
    config.pixelShaderVersion = PixelShaderVersion(1, 4);
    driver->GetDeviceCaps(&caps);
    EXPECT_LT(caps.pixelShaderVersion, PixelShaderVersion(2, 0));
    device->Release();
    driver->Release();
    config = {};
}

} // namespace
