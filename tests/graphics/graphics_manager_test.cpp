/*
 * Checks how the graphics manager starts, fills its texture slots and recovers from a lost device,
 * on a recording backend whose event log shows what was released and created, and in which order.
 * Start-up failures are forced through the driver's test configuration, which is global and so has
 * to be put back afterwards. The slot tests share an archive with one good image and one member
 * that is no image. A slot keeps the caller's name pointer, so the names given to it are static.
 */
#include "core/archive.h"
#include "graphics/sprite_ops.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using graphicstest::GraphicsFixture;

// Runs without the fixture, which would bring a device up before the test body: here CreateDevice
// itself has to fail, on a new manager for each case.
TEST(GraphicsStartup, EachFailureShowsItsMessage)
{
    struct Case {
        const char* what;
        gpu::DriverTestConfig config;
        const char8_t* message; // as printed on stderr
    } cases[] = {
        { "no driver", { .failCreate = true },
            u8"「DirectXの初期化に失敗しました。\nDirectX9.0c以上をインストールしてください。」" },
        { "no display mode", { .failDisplayMode = true }, u8"「画面モードの取得に失敗しました。」" },
        { "no device", { .failHardwareDevice = true, .failSoftwareDevice = true },
            u8"「DirectXデバイスの作成に失敗しました。」" },
        { "old shaders", { .pixelShaderVersion = gpu::PixelShaderVersion(1, 4) },
            u8"「シェーダーモデル2．0 以上のグラフィックボードが必要です。」" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gpu::GetDriverTestConfig() = c.config;
        // Set after the copy, which replaces the whole configuration and with it the flags of the
        // case before.
        gpu::GetDriverTestConfig().forceRecording = true;
        cGraphicsManager gm;
        testing::internal::CaptureStderr();
        EXPECT_EQ(gm.CreateDevice(1280, 720, 1), 0);
        std::string err = testing::internal::GetCapturedStderr();
        // The cast changes the type and not the bytes: the UTF-8 message is looked for as it
        // stands in the captured output, corner brackets included.
        EXPECT_NE(err.find(reinterpret_cast<const char*>(c.message)), std::string::npos) << err;
        EXPECT_NE(err.find(reinterpret_cast<const char*>(u8"エラー")), std::string::npos) << err;
        gm.Release();
    }
    // Hardware refused, software accepted: the device is made with software processing.
    gpu::GetDriverTestConfig() = { .failHardwareDevice = true, .forceRecording = true };
    cGraphicsManager gm;
    ASSERT_EQ(gm.CreateDevice(640, 360, 1), 1);
    EXPECT_TRUE(gm.device->creationFlags() & gpu::kCreateSoftwareVertexProcessing);
    EXPECT_NE(gm.vertexDeclaration, nullptr);
    EXPECT_EQ(gm.viewport.width, 640u);
    gm.Release();
    // Left as it is, the refused hardware device would carry over to the next test.
    gpu::GetDriverTestConfig() = {};
}

class TextureSlots : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // Width and height differ, so a swap of the two would show, and the alpha of 0x80 shows
        // whether transparency survives the load.
        Start({ { "sys/a.png", graphicstest::SolidPng(3, 5, 0x80FF0000) },
            { "sys/bad.png", graphicstest::Bytes("not a png") } });
    }
};

TEST_F(TextureSlots, LoadKeepsSizeAndRefusesTakenSlotsAndMissingMembers)
{
    static const char name[] = "sys/a.png";
    ASSERT_EQ(gm().LoadTexture(7, name, 0), 7);
    EXPECT_EQ(gm().textureSlots[7].desc.width, 3u);
    EXPECT_EQ(gm().textureSlots[7].desc.height, 5u);
    EXPECT_EQ(gm().textureSlots[7].texture->pixels()[0], 0x80FF0000u);
    static const char other[] = "sys/b.png";
    EXPECT_EQ(gm().LoadTexture(7, other, 0), -1);
    // Compares pointers: the refused load has not replaced the name the slot was given first.
    EXPECT_EQ(gm().textureSlots[7].name, name);
    struct {
        const char* name;
        // A member that is missing fails quietly, while one that is there but cannot be decoded is
        // named on stderr.
        bool reported;
    } failing[] = { { "sys/none.png", false }, { "sys/bad.png", true } };
    for (const auto& f : failing) {
        const char* missing = f.name;
        SCOPED_TRACE(missing);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gm().LoadTexture(8, missing, 0), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find(missing) != std::string::npos, f.reported);
        EXPECT_EQ(gm().textureSlots[8].name, nullptr);
        EXPECT_EQ(gm().textureSlots[8].texture, nullptr);
    }
    // Slots run from 0 to kTextureSlotCount - 1, and the numbers just outside both ends are
    // refused.
    EXPECT_EQ(gm().LoadTexture(-1, name, 0), -1);
    EXPECT_EQ(gm().LoadTexture(kTextureSlotCount, name, 0), -1);
}

TEST_F(TextureSlots, CheckDeviceStateTable)
{
    struct Case {
        const char* what;
        gpu::Result result;
        // With 5 the device is still lost when CheckDevice looks, so the frame goes on without a
        // reset. With 0 it can be reset at once.
        int lostChecks; // -1: device not lost
        int expect;
        bool resets;
    } cases[] = {
        { "success", gpu::kOk, -1, 1, false },
        { "lost", gpu::kDeviceLost, 5, 1, false },
        { "other error, device fine", gpu::kFail, -1, 1, false },
        { "not reset", gpu::kDeviceLost, 0, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lostChecks >= 0)
            gm().device->SimulateDeviceLoss(c.lostChecks);
        // Cleared after the loss is simulated, so that a Reset found below comes from CheckDevice.
        log().ClearLogs();
        EXPECT_EQ(gm().CheckDevice(c.result), c.expect);
        bool reset = false;
        for (const auto& e : log().events)
            reset |= e.what == "Reset";
        EXPECT_EQ(reset, c.resets);
    }
    EXPECT_EQ(gm().device->TestCooperativeLevel(), gpu::kOk);
    // A reset that fails for good is an unrecoverable error; one refused while the device
    // is lost again is tried next frame.
    log().refuseConfigure = true;
    gm().device->SimulateDeviceLoss(0);
    EXPECT_EQ(gm().CheckDevice(gpu::kDeviceLost), 0);
    EXPECT_EQ(gm().ChangeResolution(640, 360, 1), 0);
    log().refuseConfigure = false;
    // The failed attempts have not spoilt the manager: once the backend accepts a configuration
    // again, the same loss is recovered from.
    EXPECT_EQ(gm().CheckDevice(gpu::kDeviceLost), 1);
    EXPECT_EQ(gm().device->TestCooperativeLevel(), gpu::kOk);
}

TEST_F(TextureSlots, ResetReleasesThenRebuildsInOrder)
{
    static const char tex[] = "sys/a.png";
    static const char cap[] = "__scrCap";
    static const char face[] = "face";
    ASSERT_EQ(gm().CreateCaptureTarget(0, cap), 0);
    ASSERT_EQ(gm().LoadTexture(3, tex, 0), 3);
    // Face and height are recorded beside the font. Slot 2 must have a font again after the reset,
    // and the empty slot 3 must still have none.
    gm().fontSlots[2].face = face;
    gm().fontSlots[2].height = 19;
    dx::CreateFont(gm().device, 19, face, &gm().fontSlots[2].font);
    ASSERT_EQ(CreateSpriteQuad(4, 0, 0, 8, 8, 3), 4);
    ASSERT_EQ(CreateSpriteQuad(5, 0, 0, 8, 8, -1), 5);
    // Quad 5 has no blending and gives up its state block, so the rebuild must not make one for
    // it, while quad 4 gets its own back.
    gm().spriteSlots[5].blendMode = kBlendNone;
    gpu::SafeRelease(gm().spriteSlots[5].stateBlock);
    gm().SaveRenderTargets();
    gm().RenderFrame();
    // Saved again after the frame, so that the resolution changes while a render target is saved.
    // The saved pointer must be null afterwards.
    gm().SaveRenderTargets();
    log().ClearLogs();

    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);

    // Repeated events are folded into one, so the list gives the order of the kinds and not their
    // number. ReleaseTexture, ReleaseSurface, ReleaseTexture becomes a single ReleaseTexture.
    std::vector<std::string> order;
    for (const auto& e : log().events)
        if (e.what != "ReleaseSurface" && (order.empty() || order.back() != e.what))
            order.push_back(e.what);
    std::vector<std::string> expected = { "Reset", "ReleaseTexture", "ReleaseStateBlock", "ReleaseBuffer",
        "ReleaseVertexDeclaration", "Reset", "CreateVertexDeclaration", "CreateTexture", "CreateStateBlock" };
    // The first Reset is refused (the capture target lives); the second follows the releases.
    EXPECT_EQ(order, expected);
    // The back buffer and the device's viewport take the new width, while the manager's own
    // viewport stays at the 1280 it was created with.
    EXPECT_EQ(gm().device->presentParams().backBufferWidth, 640u);
    EXPECT_EQ(gm().viewport.width, 1280u);
    EXPECT_EQ(gm().device->state().viewport.width, 640u);
    // Every slot is back: the capture as an 800 x 600 render target under its name.
    const TextureSlot& capture = gm().textureSlots[0];
    EXPECT_EQ(capture.name, cap);
    ASSERT_NE(capture.texture, nullptr);
    EXPECT_NE(capture.surface, nullptr);
    EXPECT_EQ(capture.desc.width, 800u);
    EXPECT_EQ(capture.desc.height, 600u);
    EXPECT_TRUE(capture.texture->isRenderTarget());
    EXPECT_NE(gm().textureSlots[3].texture, nullptr);
    EXPECT_NE(gm().fontSlots[2].font, nullptr);
    EXPECT_EQ(gm().fontSlots[3].font, nullptr);
    EXPECT_NE(gm().spriteSlots[4].stateBlock, nullptr);
    EXPECT_EQ(gm().spriteSlots[5].stateBlock, nullptr);
    // Position buffers are released for the reset but not made again by it, which is why the
    // expected events have no buffer creation.
    EXPECT_EQ(gm().spriteSlots[4].positionBuffer, nullptr);
    EXPECT_EQ(gm().savedRenderTarget, nullptr);
    EXPECT_NE(gm().vertexDeclaration, nullptr);
}

TEST_F(TextureSlots, RebuildReadsTheRecordedArchiveAndRestoresIndexZero)
{
    static const char name[] = "sys/a.png";
    ASSERT_EQ(gm().LoadTexture(9, name, 0), 9);
    gm().textureSlots[9].archiveIndex = 1; // as if read from the second archive
    testing::internal::CaptureStderr();
    EXPECT_EQ(gm().RebuildTexture(9), 0); // Data2.dat does not exist here
    testing::internal::GetCapturedStderr();
    // The archive index is shared by later loads, so it has to return to 0 even when the read has
    // failed.
    EXPECT_EQ(GetArchive().archiveIndex, 0);
    EXPECT_EQ(gm().textureSlots[9].texture, nullptr);
    // The name stays after a failure, so the slot is still taken and can be rebuilt, as the next
    // step does.
    EXPECT_EQ(gm().textureSlots[9].name, name);
    gm().textureSlots[9].archiveIndex = 0;
    EXPECT_EQ(gm().RebuildTexture(9), 1);
    // A glyph slot without a glyph renderer stays without a texture.
    gm().textureSlots[9].glyphFlag = 1;
    EXPECT_EQ(gm().RebuildTexture(9), 0);
    // The flag decides alone: name and archive index are still good, yet the image is not read,
    // and the texture of the last rebuild is gone.
    EXPECT_EQ(gm().textureSlots[9].texture, nullptr);
}

} // namespace
