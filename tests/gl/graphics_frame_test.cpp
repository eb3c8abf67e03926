#include "gl_scene_fixture.h"
#include "graphics/ordering_table.h"

#include <cstring>
#include <utility>

namespace {

using namespace gltest;
using graphicstest::SolidPng;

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

// The frame on GL with three 8 x 8 textures: white in slot 10, green of alpha 127 in 11 and
// of alpha 128 in 12.
class GlFrame : public GlScene {
protected:
    void SetUp() override
    {
        Open({ { "sys/white.png", SolidPng(8, 8, 0xFFFFFFFF) },
            { "sys/a127.png", SolidPng(8, 8, 0x7F00FF00) }, { "sys/a128.png", SolidPng(8, 8, 0x8000FF00) } });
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
};

TEST_F(GlFrame, BlendModesOnAKnownBackground)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF808080, kBlendOpaque); // grey background
    Sprite(1, 1, 400, 0, 100, 100, 0xFFFFFFFF, kBlendOpaque); // white patch for mode 4
    Sprite(2, 2, 0, 0, 100, 100, 0x20FF4000, kBlendOpaque); // 1: replaces, alpha ignored
    Sprite(3, 2, 100, 0, 100, 100, 0x80FF0000, kBlendAlpha); // 2: half red over grey
    Sprite(4, 2, 200, 0, 100, 100, 0xFF202020, kBlendAdditive); // 3: grey + dark grey
    Sprite(5, 2, 400, 0, 50, 100, 0xFFFFFFFF, kBlendSubtractive); // 4: white on white, untextured
    Sprite(6, 2, 450, 0, 50, 100, 0xFFFFFFFF, kBlendSubtractive, 10); // 4: through the effect
    auto px = Frame();
    EXPECT_TRUE(Near(At(px, 50, 50), 0xFFFF4000));
    EXPECT_TRUE(Near(At(px, 150, 50), 0xFFC04040));
    EXPECT_TRUE(Near(At(px, 250, 50), 0xFFA0A0A0));
    EXPECT_TRUE(Near(At(px, 425, 50), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 475, 50), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 640, 400), 0xFF808080));
}

// Slot 20 holds no texture: a sprite on it shows nothing, whatever its blend mode.
TEST_F(GlFrame, SpritesOnAnEmptyTextureSlotLeaveTheBackground)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF808080, kBlendOpaque);
    const int modes[] = { kBlendOpaque, kBlendAlpha, kBlendAdditive, kBlendSubtractive, kBlendAlphaTest };
    for (int i = 0; i < 5; ++i)
        Sprite(1 + i, 1, 100.0f * i, 0, 100, 100, 0xFFFFFFFF, modes[i], 20);
    auto px = Frame();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(At(px, 100 * i + 50, 50), 0xFF808080)) << "mode " << modes[i];
}

TEST_F(GlFrame, AlphaTestThreshold)
{
    Sprite(0, 0, 0, 0, 1280, 720, 0xFF000000, kBlendOpaque);
    for (int i = 0; i < 2; ++i) {
        int slot = Sprite(1 + i, 1, 100.0f + 200 * i, 100, 100, 100, 0xFFFFFFFF, kBlendAlphaTest, 11 + i);
        gm().spriteSlots[slot].alphaRef = 127;
    }
    auto px = Frame();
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
    auto px = Frame();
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
    auto px = Frame();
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
        ASSERT_EQ(Render(), 1);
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

// The GL backend gives a released buffer's name to the next buffer made: the new buffer draws
// its own vertices, not the ones the name held.
TEST_F(GlFrame, ABufferMadeAfterAnotherWasReleasedDrawsItsOwnVertices)
{
    gpu::Device* d = gm().device;
    struct V {
        float x, y, z;
        uint32_t c;
    };
    // The whole target in clip space, then its left half.
    const V whole[4] = { { -1, 1, 0.5f, 0xFFFF0000 }, { 1, 1, 0.5f, 0xFFFF0000 }, { -1, -1, 0.5f, 0xFFFF0000 },
        { 1, -1, 0.5f, 0xFFFF0000 } };
    const V left[4] = { { -1, 1, 0.5f, 0xFF00FF00 }, { 0, 1, 0.5f, 0xFF00FF00 }, { -1, -1, 0.5f, 0xFF00FF00 },
        { 0, -1, 0.5f, 0xFF00FF00 } };
    const auto draw = [d](const V (&quad)[4]) {
        gpu::Buffer* buffer = nullptr;
        EXPECT_EQ(d->CreateVertexBuffer(sizeof quad, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &buffer), gpu::kOk);
        void* bytes = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &bytes, 0), gpu::kOk);
        std::memcpy(bytes, quad, sizeof quad);
        buffer->Unlock();
        const dx::Matrix identity = dx::Matrix::Identity();
        for (auto t : { gpu::TransformType::World, gpu::TransformType::View, gpu::TransformType::Projection })
            d->SetTransform(t, &identity);
        d->SetRenderState(gpu::RenderState::Lighting, 0);
        d->SetRenderState(gpu::RenderState::CullMode, gpu::kCullNone);
        d->SetTexture(0, nullptr);
        d->SetFVF(gpu::kFvfXyz | gpu::kFvfDiffuse);
        d->SetStreamSource(0, buffer, 0, sizeof(V));
        EXPECT_EQ(d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2), gpu::kOk);
        d->SetStreamSource(0, nullptr, 0, 0);
        return buffer;
    };
    d->Clear(gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    gpu::Buffer* first = draw(whole);
    const uint32_t name = first->backendId;
    first->Release();
    d->Clear(gpu::kClearTarget | gpu::kClearZBuffer, 0xFF0000FFu, 1.0f, 0);
    gpu::Buffer* second = draw(left);
    EXPECT_EQ(second->backendId, name) << "the name was not given again";
    second->Release();
    const auto px = BackBuffer();
    EXPECT_TRUE(Near(At(px, 100, 360), 0xFF00FF00));
    EXPECT_TRUE(Near(At(px, 1100, 360), 0xFF0000FF)) << "the first buffer's vertices were drawn";
}

} // namespace
