#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The GL driver keeps a few allocations of its own for good and is unloaded before the
// leak check can name it; leaks are checked by the recording-backend tests instead.
#define GL_DRIVER_LEAKS_BEGIN() __lsan_disable()
#define GL_DRIVER_LEAKS_END() __lsan_enable()
#else
#define GL_DRIVER_LEAKS_BEGIN()
#define GL_DRIVER_LEAKS_END()
#endif

#include "../graphics/archive_fixture.h"
#include "app/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"
#include "graphics/sprite_ops.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace graphicstest;

// A flat square of the 3D scene, drawn unlit with its own colour, facing camera 1.
class Square3D : public cOt, public cBase {
public:
    Square3D(float half, uint32_t color, bool facingCamera)
        : half(half)
        , color(color)
        , facing(facingCamera)
    {
        GetOrderingTable().Register(this, registration, flags);
    }
    ~Square3D() override { GetOrderingTable().Remove(this); }
    void Draw() override
    {
        gpu::Device* d = g_graphicsManager.device;
        struct V {
            float x, y, z;
            uint32_t c;
        };
        // Clockwise as seen from the camera at -z when facing it.
        V cw[4] = { { -half, half, 0, color }, { half, half, 0, color }, { -half, -half, 0, color },
            { half, -half, 0, color } };
        if (!facing)
            std::swap(cw[1], cw[2]);
        d->SetRenderState(gpu::RenderState::Lighting, 0);
        d->SetTexture(0, nullptr);
        d->SetFVF(gpu::kFvfXyz | gpu::kFvfDiffuse);
        d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, cw, sizeof(V));
    }
    float half;
    uint32_t color;
    bool facing;
    cOt* registration = nullptr;
};

// The game's graphics manager on GL (SDL's off-screen driver) with a 1280 x 720 back
// buffer, the start-up effects and the cameras of start-up.
class GlFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        GL_DRIVER_LEAKS_BEGIN();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder = std::make_unique<testsupport::TempDir>(true);
        std::vector<Member> members = StartupEffects();
        members.push_back({ "sys/white.png", SolidPng(8, 8, 0xFFFFFFFF) });
        members.push_back({ "sys/a127.png", SolidPng(8, 8, 0x7F00FF00) });
        members.push_back({ "sys/a128.png", SolidPng(8, 8, 0x8000FF00) });
        folder->write("data/Data1.dat", ArchiveBytes(members));
        window = plat::CreateWindow("gl", 0, 0, 1280, 720, plat::DefWindowProc);
        ASSERT_NE(window, nullptr);
        GetSystemContext().window = window;
        gpu::GetDriverTestConfig() = {};
        ASSERT_EQ(gm().CreateDevice(1280, 720, 1), 1);
        ASSERT_EQ(dynamic_cast<gpu::RecordingBackend*>(&gm().device->backend()), nullptr) << "not on GL";
        LoadShaderEffects();
        Camera* cams = GetCameras();
        for (int i = 0; i < kCameraCount; ++i) {
            cams[i].Reset();
            cams[i].active = 0;
        }
        Camera ortho;
        ortho.SetOrtho2D();
        AllocateCamera(ortho);
        Camera perspective;
        AllocateCamera(perspective);
        cams[1].SetDefault3D(0.7853982f);
        cams[1].eye = { 0, 0, -600 };
        cams[1].lookAt = { 0, 0, 0 };
        cams[1].up = { 0, 1, 0 };
        cams[1].view = dx::MatrixLookAtLH(cams[1].eye, cams[1].lookAt, cams[1].up);
        gm().matrix2D = dx::MatrixTranslation(-640, -360, 0);
        for (const char* name : { "sys/white.png", "sys/a127.png", "sys/a128.png" })
            names.push_back(name);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(gm().LoadTexture(10 + i, names[i], 0), 10 + i);
    }
    void TearDown() override
    {
        gm().ReleaseAllSprites();
        gm().ReleaseAllTextures();
        gm().spriteEffect = nullptr;
        GetShaderEffects().Clear();
        gm().Release();
        GetSystemContext().window = nullptr;
        plat::ReleaseWindow(window);
        GL_DRIVER_LEAKS_END();
        folder.reset();
    }

    static cGraphicsManager& gm() { return g_graphicsManager; }

    // One frame as the frame loop runs it: camera 0 on the device, then the render.
    int Frame()
    {
        const Camera& c = GetCameras()[0];
        gm().device->SetTransform(gpu::TransformType::View, &c.view);
        gm().device->SetTransform(gpu::TransformType::Projection, &c.projection);
        return gm().RenderFrame();
    }

    // A sprite of one colour and mode at (x, y) in virtual-screen pixels.
    int Sprite(int slot, int priority, float x, float y, float w, float h, uint32_t color, int mode,
        int texture = -1)
    {
        const SpriteInputVertex v[4]
            = { { w, 0, 0, color }, { w, h, 0, color }, { 0, 0, 0, color }, { 0, h, 0, color } };
        EXPECT_EQ(gm().CreateSprite(slot, priority, texture, 1, mode, 4, v), slot);
        SpriteVertex* q = gm().spriteSlots[slot].quad()->vertices;
        const float uv[4][2] = { { 1, 0 }, { 1, 1 }, { 0, 0 }, { 0, 1 } };
        for (int i = 0; i < 4; ++i) {
            q[i].u = uv[i][0];
            q[i].v = uv[i][1];
        }
        SetSpritePosition(slot, x, y);
        return slot;
    }

    // The back buffer (or another render target), rows top first.
    std::vector<uint32_t> Read(gpu::Surface* surface)
    {
        gpu::SurfaceDesc d;
        surface->GetDesc(&d);
        gpu::Surface* copy = nullptr;
        gm().device->CreateOffscreenPlainSurface(
            d.width, d.height, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &copy);
        gm().device->GetRenderTargetData(surface, copy);
        std::vector<uint32_t> px = copy->pixels();
        copy->Release();
        width = d.width;
        return px;
    }
    std::vector<uint32_t> BackBuffer()
    {
        gpu::Surface* back = nullptr;
        gm().device->GetBackBuffer(&back);
        auto px = Read(back);
        back->Release();
        return px;
    }
    uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y) * width + x]; }

    std::unique_ptr<testsupport::TempDir> folder;
    plat::Window* window = nullptr;
    std::vector<const char*> names;
    uint32_t width = 0;
};

// Channels within a small tolerance of the expected colour.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GlFrame, BlendModesOnAKnownBackground)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF808080, kBlendOpaque); // grey background
    Sprite(1, 1, 400, 0, 100, 100, 0xFFFFFFFF, kBlendOpaque); // white patch for mode 4
    Sprite(2, 2, 0, 0, 100, 100, 0x20FF4000, kBlendOpaque); // 1: replaces, alpha ignored
    Sprite(3, 2, 100, 0, 100, 100, 0x80FF0000, kBlendAlpha); // 2: half red over grey
    Sprite(4, 2, 200, 0, 100, 100, 0xFF202020, kBlendAdditive); // 3: grey + dark grey
    Sprite(5, 2, 400, 0, 50, 100, 0xFFFFFFFF, kBlendSubtractive); // 4: white on white, untextured
    Sprite(6, 2, 450, 0, 50, 100, 0xFFFFFFFF, kBlendSubtractive, 10); // 4: through the effect
    Frame();
    auto px = BackBuffer();
    EXPECT_TRUE(Near(At(px, 50, 50), 0xFFFF4000));
    EXPECT_TRUE(Near(At(px, 150, 50), 0xFFC04040));
    EXPECT_TRUE(Near(At(px, 250, 50), 0xFFA0A0A0));
    EXPECT_TRUE(Near(At(px, 425, 50), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 475, 50), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 640, 400), 0xFF808080));
}

TEST_F(GlFrame, AlphaTestThreshold)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF000000, kBlendOpaque);
    for (int i = 0; i < 2; ++i) {
        int slot = Sprite(1 + i, 1, 100.0f + 200 * i, 100, 100, 100, 0xFFFFFFFF, kBlendAlphaTest, 11 + i);
        gm().spriteSlots[slot].alphaRef = 127;
    }
    Frame();
    auto px = BackBuffer();
    EXPECT_TRUE(Near(At(px, 150, 150), 0xFF000000)); // texel alpha 127: not greater than 127
    EXPECT_TRUE(Near(At(px, 350, 150), 0xFF00FF00)); // 128: drawn, unblended
}

TEST_F(GlFrame, PriorityAroundThe3DPassAndCulling)
{
    Square3D front(100, 0xFF0000FF, true);
    Square3D back(100, 0xFFFFFF00, false);
    back.position = {};
    Sprite(0, 3999, 0, 0, 1280, 720, 0xFFFF0000, kBlendOpaque);
    Sprite(1, 4000, 600, 320, 40, 40, 0xFF00FF00, kBlendOpaque);
    Frame();
    auto px = BackBuffer();
    EXPECT_TRUE(Near(At(px, 680, 400), 0xFF0000FF)); // the 3D square covers the 3999 sprite
    EXPECT_TRUE(Near(At(px, 620, 340), 0xFF00FF00)); // the 4000 sprite covers the square
    EXPECT_TRUE(Near(At(px, 100, 100), 0xFFFF0000));
    // The square wound the other way is culled: nothing yellow anywhere on the centre row.
    for (int x = 0; x < 1280; x += 7)
        EXPECT_NE(At(px, x, 400), 0xFFFFFF00u);
}

TEST_F(GlFrame, ScaleAndRotationTurnAboutTheCentre)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF000000, kBlendOpaque);
    int a = Sprite(1, 1, 290, 310, 100, 100, 0xFFFFFFFF, kBlendOpaque); // centre (340, 360)
    SetSpriteScale(a, 2, 2);
    int b = Sprite(2, 1, 840, 310, 100, 100, 0xFFFFFFFF, kBlendOpaque); // centre (890, 360)
    gm().spriteSlots[b].angle = 0.7853982f;
    Frame();
    auto px = BackBuffer();
    EXPECT_TRUE(Near(At(px, 245, 265), 0xFFFFFFFF)); // doubled about the centre: 240 .. 440
    EXPECT_TRUE(Near(At(px, 435, 455), 0xFFFFFFFF));
    EXPECT_TRUE(Near(At(px, 235, 360), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 890, 295), 0xFFFFFFFF)); // a diamond: its top corner 70 above the centre
    EXPECT_TRUE(Near(At(px, 845, 315), 0xFF000000)); // where the unturned corner was
}

TEST_F(GlFrame, CaptureHoldsTheLastFrameOpaqueTopRowFirst)
{
    static const char cap[] = "__scrCap";
    ASSERT_EQ(gm().CreateCaptureTarget(0, cap), 0);
    Sprite(1, 0, 0, 0, 1280, 360, 0x40FF0000, kBlendOpaque); // top half red, translucent vertices
    Sprite(2, 1, 0, 400, 160, 160, 0xFFFFFFFF, kBlendOpaque, 10); // a texture that each reset reloads
    // The F2 cycle: full screen, 640 x 360, 800 x 450, back to 1280 x 720.
    struct Mode {
        int w, h, windowed;
    } modes[] = { { 1280, 720, 1 }, { 1920, 1080, 0 }, { 640, 360, 1 }, { 800, 450, 1 }, { 1280, 720, 1 } };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.w);
        if (m.w != int(gm().device->presentParams().backBufferWidth)) {
            ASSERT_EQ(gm().ChangeResolution(m.w, m.h, m.windowed), 1);
        }
        EXPECT_EQ(gm().device->presentParams().backBufferHeight, uint32_t(m.h));
        gm().SaveRenderTargets();
        ASSERT_EQ(Frame(), 1);
        ASSERT_NE(gm().textureSlots[0].surface, nullptr);
        auto px = Read(gm().textureSlots[0].surface);
        ASSERT_EQ(width, 800u);
        ASSERT_EQ(px.size(), 800u * 600u);
        EXPECT_TRUE(Near(At(px, 400, 5), 0xFFFF0000));
        EXPECT_TRUE(Near(At(px, 400, 595), 0xFF000000));
        EXPECT_TRUE(Near(At(px, 50, 400), 0xFFFFFFFF)); // (80, 480) of the virtual screen
        EXPECT_EQ(gm().savedRenderTarget, nullptr);
    }
}

} // namespace
