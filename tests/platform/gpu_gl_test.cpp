#include "../gl/gl_driver_leaks.h"
#include "platform/d3dx/effect.h"
#include "platform/gpu/device.h"
#include "platform/gpu/driver.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gpu;

constexpr uint32_t kW = 64;
constexpr uint32_t kH = 32;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// A device on SDL's off-screen video driver (EGL), drawing into a small back buffer with a
// projection that maps back-buffer pixels to clip space.
class GlDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        GL_DRIVER_LEAKS_BEGIN();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("gl", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        GetDriverTestConfig() = {};
        driver = Driver::Create();
        ASSERT_NE(driver, nullptr);
        PresentParams p { kW, kH };
        ASSERT_EQ(driver->CreateDevice(window, kCreateHardwareVertexProcessing, &p, &device), kOk);
        dx::Matrix proj = dx::Matrix::Identity();
        proj.m[0][0] = 2.0f / kW;
        proj.m[1][1] = -2.0f / kH;
        proj.m[3][0] = -1.0f;
        proj.m[3][1] = 1.0f;
        device->SetTransform(TransformType::Projection, &proj);
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex1);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        if (driver)
            driver->Release();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GL_DRIVER_LEAKS_END();
    }

    // A rectangle from (x0, y0) to (x1, y1) in pixel coordinates, clockwise as seen.
    void Rect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.0f)
    {
        Vertex v[4] = { { x0, y0, z, color, 0, 0 }, { x1, y0, z, color, 1, 0 }, { x0, y1, z, color, 0, 1 },
            { x1, y1, z, color, 1, 1 } };
        ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(Vertex)), kOk);
    }

    // The pixels of a target of the back buffer's size (the back buffer or a texture's surface).
    std::vector<uint32_t> Pixels(Surface* target)
    {
        Surface* copy = nullptr;
        device->CreateOffscreenPlainSurface(kW, kH, Format::A8R8G8B8, Pool::SystemMem, &copy);
        device->GetRenderTargetData(target, copy);
        std::vector<uint32_t> px = copy->pixels();
        copy->Release();
        return px;
    }

    std::vector<uint32_t> BackBuffer()
    {
        Surface* back = nullptr;
        device->GetBackBuffer(&back);
        std::vector<uint32_t> px = Pixels(back);
        back->Release();
        return px;
    }

    // A render-target texture of the back buffer's size; its surface.
    Surface* TargetTexture(Texture** texture)
    {
        Surface* surface = nullptr;
        if (device->CreateTexture(kW, kH, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, texture)
            == kOk)
            (*texture)->GetSurfaceLevel(0, &surface);
        return surface;
    }

    SDL_Window* window = nullptr;
    Driver* driver = nullptr;
    Device* device = nullptr;
};

TEST_F(GlDevice, ClearFillsOpaqueIgnoringWriteMasks)
{
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0x00336699, 1.0f, 0);
    auto px = BackBuffer();
    EXPECT_EQ(px[0], 0xFF336699u);
    EXPECT_EQ(px[kW * kH - 1], 0xFF336699u);
}

TEST_F(GlDevice, PixelCentresAreIntegerAndRowZeroIsTop)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Covers exactly the pixels 0..9 of columns and rows 0..3 when centres sit at integers.
    Rect(-0.5f, -0.5f, 9.5f, 3.5f, 0xFFFF0000);
    // Centres on the edges: the top and left edges are inside, the bottom and right are not.
    Rect(20, 10, 24, 14, 0xFF00FF00);
    auto px = BackBuffer();
    EXPECT_EQ(px[10 * kW + 20], 0xFF00FF00u);
    EXPECT_EQ(px[13 * kW + 23], 0xFF00FF00u);
    EXPECT_EQ(px[14 * kW + 20], 0xFF000000u);
    EXPECT_EQ(px[10 * kW + 24], 0xFF000000u);
    EXPECT_EQ(px[9 * kW + 20], 0xFF000000u);
    EXPECT_EQ(px[10 * kW + 19], 0xFF000000u);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[9], 0xFFFF0000u);
    EXPECT_EQ(px[10], 0xFF000000u);
    EXPECT_EQ(px[3 * kW], 0xFFFF0000u);
    EXPECT_EQ(px[4 * kW], 0xFF000000u);
}

TEST_F(GlDevice, DepthIsZeroToOneWithLessEqual)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Rect(0, 0, 8, 8, 0xFF0000FF, 0.25f);
    Rect(0, 0, 8, 8, 0xFF00FF00, 0.5f); // behind: hidden
    Rect(4, 0, 8, 8, 0xFFFF0000, 0.25f); // equal depth passes
    Rect(16, 0, 24, 8, 0xFFFFFFFF, 1.0f); // the far plane itself is inside
    auto px = BackBuffer();
    EXPECT_EQ(px[kW + 1], 0xFF0000FFu);
    EXPECT_EQ(px[kW + 5], 0xFFFF0000u);
    EXPECT_EQ(px[kW + 17], 0xFFFFFFFFu);
}

// A test that only reads depth is left out while the whole depth buffer is at the far plane;
// every write and every clear to a nearer depth, of all or part of it, must bring it back.
TEST_F(GlDevice, DepthTestsThatOnlyReadSeeEveryWriteAndClear)
{
    const auto readOnlyRect = [&](float x0, float x1, float z, uint32_t func = kCmpLessEqual) {
        device->SetRenderState(RenderState::ZWriteEnable, 0);
        device->SetRenderState(RenderState::ZFunc, func);
        Rect(x0, 0, x1, 8, 0xFF00FF00, z);
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        device->SetRenderState(RenderState::ZFunc, kCmpLessEqual);
    };
    // Written depth hides what only reads, and only where it was written.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    readOnlyRect(0, 8, 0.5f);
    Rect(8, 0, 16, 8, 0xFF0000FF, 0.25f);
    readOnlyRect(8, 24, 0.5f);
    auto px = BackBuffer();
    EXPECT_EQ(px[kW + 1], 0xFF00FF00u);
    EXPECT_EQ(px[kW + 9], 0xFF0000FFu);
    EXPECT_EQ(px[kW + 17], 0xFF00FF00u);
    // A whole clear nearer than the far plane, and clears of part of the buffer to the far
    // plane over it and nearer than it.
    const auto clearPart = [&](uint32_t x, float z) {
        const Viewport part { x, 0, 8, kH, 0.0f, 1.0f };
        device->SetViewport(&part);
        device->Clear(kClearZBuffer, 0, z, 0);
        const Viewport all { 0, 0, kW, kH, 0.0f, 1.0f };
        device->SetViewport(&all);
    };
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 0.25f, 0);
    readOnlyRect(0, 8, 0.5f);
    clearPart(16, 1.0f);
    readOnlyRect(8, 24, 0.5f);
    device->Clear(kClearZBuffer, 0, 1.0f, 0);
    clearPart(40, 0.25f);
    readOnlyRect(40, 56, 0.5f);
    // The far plane itself fails a test of less.
    readOnlyRect(32, 40, 1.0f, kCmpLess);
    px = BackBuffer();
    EXPECT_EQ(px[kW + 1], 0xFF000000u);
    EXPECT_EQ(px[kW + 9], 0xFF000000u);
    EXPECT_EQ(px[kW + 17], 0xFF00FF00u);
    EXPECT_EQ(px[kW + 33], 0xFF000000u);
    EXPECT_EQ(px[kW + 41], 0xFF000000u);
    EXPECT_EQ(px[kW + 49], 0xFF00FF00u);
}

TEST_F(GlDevice, CounterClockwiseFacesAreCulledByDefault)
{
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Vertex cw[3]
        = { { 0, 0, 0, 0xFFFFFFFF, 0, 0 }, { 8, 0, 0, 0xFFFFFFFF, 0, 0 }, { 0, 8, 0, 0xFFFFFFFF, 0, 0 } };
    Vertex ccw[3]
        = { { 16, 0, 0, 0xFFFFFFFF, 0, 0 }, { 16, 8, 0, 0xFFFFFFFF, 0, 0 }, { 24, 0, 0, 0xFFFFFFFF, 0, 0 } };
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(Vertex));
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(Vertex));
    auto px = BackBuffer();
    EXPECT_EQ(px[kW + 1], 0xFFFFFFFFu);
    EXPECT_EQ(px[kW + 17], 0xFF000000u);
}

TEST_F(GlDevice, TextureRowZeroSamplesAtTopAndMissingTexturePassesDiffuse)
{
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    LockedRect r;
    t->LockRect(0, &r, 0);
    static_cast<uint32_t*>(r.bits)[0] = 0xFFFF0000;
    static_cast<uint32_t*>(r.bits)[1] = 0xFF0000FF;
    t->UnlockRect(0);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, t);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    Rect(0, 0, 8, 8, 0xFF00FF00);
    device->SetTexture(0, nullptr);
    Rect(16, 0, 24, 8, 0xFF00FF00);
    auto px = BackBuffer();
    EXPECT_EQ(px[kW * 1 + 2], 0xFFFF0000u);
    EXPECT_EQ(px[kW * 6 + 2], 0xFF0000FFu);
    EXPECT_EQ(px[kW * 2 + 18], 0xFF00FF00u);
    t->Release();
}

// GL keeps a drawn texture's pixels and the device frees its CPU copy; a later lock reads them
// back, so that a texture written in parts (a glyph atlas) keeps what it had.
TEST_F(GlDevice, ADrawnTextureDropsItsCopyAndALockReadsItBack)
{
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    LockedRect r;
    ASSERT_EQ(t->LockRect(0, &r, 0), kOk);
    static_cast<uint32_t*>(r.bits)[0] = 0xFFFF0000;
    static_cast<uint32_t*>(r.bits)[1] = 0xFF00FF00;
    t->UnlockRect(0);
    EXPECT_TRUE(t->holdsPixels());
    device->SetTexture(0, t);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    Rect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_FALSE(t->holdsPixels());
    EXPECT_TRUE(t->pixels().empty());

    ASSERT_EQ(t->LockRect(0, &r, 0), kOk);
    EXPECT_EQ(static_cast<uint32_t*>(r.bits)[0], 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t*>(r.bits)[1], 0xFF00FF00u);
    static_cast<uint32_t*>(r.bits)[1] = 0xFF0000FF;
    t->UnlockRect(0);
    Rect(0, 0, 8, 8, 0xFFFFFFFF);
    auto px = BackBuffer();
    EXPECT_EQ(px[kW * 4 + 1], 0xFFFF0000u);
    EXPECT_EQ(px[kW * 4 + 6], 0xFF0000FFu);
    device->SetTexture(0, nullptr);
    t->Release();
}

// A texture of grey texels (a glyph atlas: white or black, any alpha) is stored as grey and
// alpha. Drawn filtered and blended it gives the pixels of the same texels stored in colour (a
// twin with one coloured texel in its far corner), a lock reads every texel back as it went
// up, and once written again (a glyph cache's page), even in grey, it is a colour texture.
TEST_F(GlDevice, AGreyTextureIsStoredAsGreyAndAlphaAndDrawsAndReadsBackTheSame)
{
    constexpr uint32_t kSide = 16;
    auto texel = [](uint32_t x, uint32_t y) {
        const uint32_t grey = (x * 37 + y * 11) & 0xFF;
        return ((x * 16 + y * 7) & 0xFF) << 24 | grey << 16 | grey << 8 | grey;
    };
    auto fill = [&](Texture* t, uint32_t corner) {
        LockedRect r;
        ASSERT_EQ(t->LockRect(0, &r, 0), kOk);
        auto* px = static_cast<uint32_t*>(r.bits);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
                px[y * kSide + x] = texel(x, y);
        px[kSide * kSide - 1] = corner;
        t->UnlockRect(0);
    };
    auto internalFormat = [](Texture* t) {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, t->backendId);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format;
    };
    Texture* grey = nullptr;
    Texture* colour = nullptr;
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, Format::A8R8G8B8, Pool::Managed, &grey), kOk);
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, Format::A8R8G8B8, Pool::Managed, &colour), kOk);
    fill(grey, texel(kSide - 1, kSide - 1));
    fill(colour, 0xFF20C040);
    device->Clear(kClearTarget, 0xFF3060A0, 1.0f, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
    device->SetSamplerState(0, SamplerState::AddressV, kAddressClamp);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    device->SetTexture(0, grey);
    Rect(0, 0, 32, 32, 0xFFFFFFFF);
    device->SetTexture(0, colour);
    Rect(32, 0, 64, 32, 0xFFFFFFFF);
    EXPECT_EQ(internalFormat(grey), GL_RG8);
    EXPECT_NE(internalFormat(colour), GL_RG8);
    auto px = BackBuffer();
    // The coloured corner texel reaches the last 2 x 2 texels' pixels.
    for (uint32_t y = 0; y < 28; ++y)
        for (uint32_t x = 0; x < 28; ++x)
            ASSERT_EQ(px[y * kW + x], px[y * kW + 32 + x]) << x << ", " << y;
    EXPECT_NE(px[5 * kW + 5], 0xFF3060A0u);

    LockedRect r;
    ASSERT_EQ(grey->LockRect(0, &r, 0), kOk);
    auto* back = static_cast<uint32_t*>(r.bits);
    for (uint32_t i = 0; i < kSide * kSide; ++i)
        ASSERT_EQ(back[i], texel(i % kSide, i / kSide)) << i;
    back[0] = 0xFF808080;
    grey->UnlockRect(0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    device->SetSamplerState(0, SamplerState::MagFilter, kFilterPoint);
    device->SetTexture(0, grey);
    Rect(0, 0, 32, 32, 0xFFFFFFFF);
    EXPECT_NE(internalFormat(grey), GL_RG8);
    EXPECT_EQ(BackBuffer()[0], 0xFF808080u);
    device->SetTexture(0, nullptr);
    grey->Release();
    colour->Release();
}

// A point sprite's texture starts at its top-left as the sprite stands in the target, on the
// back buffer and in a render-target texture alike (both keep their top row first).
TEST_F(GlDevice, PointSpritesStartTheirTextureAtTheTopLeftInEveryTarget)
{
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    LockedRect r;
    t->LockRect(0, &r, 0);
    static_cast<uint32_t*>(r.bits)[0] = 0xFFFF0000; // top
    static_cast<uint32_t*>(r.bits)[1] = 0xFF0000FF;
    t->UnlockRect(0);
    Program* sprite = nullptr;
    std::string error;
    ASSERT_EQ(
        device->CreateProgram(R"(layout(location = LOC_POSITION) in vec3 in_position;
void main()
{
    gl_Position = vec4(in_position.x * 2.0 / 64.0 - 1.0, 1.0 - in_position.y * 2.0 / 32.0, 0.0, 1.0);
    gl_PointSize = 8.0;
})",
            "uniform sampler2D s;\nvoid main() { frag_color = texture(s, gl_PointCoord); }", &sprite, &error),
        kOk)
        << error;
    Texture* target = nullptr;
    Surface* targetSurface = TargetTexture(&target);
    ASSERT_NE(targetSurface, nullptr);
    Surface* back = nullptr;
    device->GetRenderTarget(0, &back);
    for (Surface* surface : { back, targetSurface }) {
        SCOPED_TRACE(surface == back ? "back buffer" : "texture");
        device->SetRenderTarget(0, surface);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetProgram(sprite);
        device->SetTexture(0, t);
        const Vertex point { 8, 8, 0, 0xFFFFFFFF, 0, 0 };
        ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::PointList, 1, &point, sizeof point), kOk);
        device->SetProgram(nullptr);
        device->SetTexture(0, nullptr);
        const std::vector<uint32_t> px = Pixels(surface);
        EXPECT_EQ(px[5 * kW + 8] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(px[10 * kW + 8] & 0xFFFFFF, 0x0000FFu);
    }
    device->SetRenderTarget(0, back);
    back->Release();
    targetSurface->Release();
    target->Release();
    sprite->Release();
    t->Release();
}

TEST_F(GlDevice, AlphaTestAndStencil)
{
    device->Clear(kClearTarget | kClearStencil, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
    device->SetRenderState(RenderState::AlphaRef, 127);
    Rect(0, 0, 8, 8, 0x7FFFFFFF); // 127: rejected
    Rect(8, 0, 16, 8, 0x80FFFFFF); // 128: drawn
    device->SetRenderState(RenderState::AlphaTestEnable, 0);
    device->SetRenderState(RenderState::StencilEnable, 1);
    device->SetRenderState(RenderState::StencilFunc, kCmpNotEqual);
    device->SetRenderState(RenderState::StencilRef, 0);
    Rect(16, 0, 24, 8, 0xFFFFFFFF); // stencil 0 == ref 0: nothing
    device->SetRenderState(RenderState::StencilRef, 1);
    Rect(24, 0, 32, 8, 0xFFFFFFFF);
    auto px = BackBuffer();
    EXPECT_EQ(px[kW + 1], 0xFF000000u);
    EXPECT_EQ(px[kW + 9], 0xFFFFFFFFu);
    EXPECT_EQ(px[kW + 17], 0xFF000000u);
    EXPECT_EQ(px[kW + 25], 0xFFFFFFFFu);
}

// A render target takes no storage until it is first drawn into, read, sampled or copied
// from, and then starts transparent black; a copy into it that is left pending takes none
// either. GL alone holds its pixels.
TEST_F(GlDevice, ARenderTargetIsStoredOnItsFirstUseAsTransparentBlack)
{
    auto storedWidth = [](Texture* t) {
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, t->backendId);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    };
    Texture* read = nullptr;
    Texture* sampled = nullptr;
    Texture* captured = nullptr;
    Surface* readSurface = TargetTexture(&read);
    Surface* sampledSurface = TargetTexture(&sampled);
    Surface* capturedSurface = TargetTexture(&captured);
    ASSERT_TRUE(readSurface && sampledSurface && capturedSurface);
    for (Texture* t : { read, sampled, captured }) {
        EXPECT_FALSE(t->holdsPixels());
        EXPECT_EQ(storedWidth(t), 0);
    }

    EXPECT_EQ(Pixels(readSurface), std::vector<uint32_t>(kW * kH, 0u));
    EXPECT_EQ(storedWidth(read), static_cast<GLint>(kW));

    device->Clear(kClearTarget, 0xFF3060A0, 1.0f, 0);
    device->SetTexture(0, sampled);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, kTopSelectArg1);
    Rect(0, 0, 8, 8, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(storedWidth(sampled), static_cast<GLint>(kW));
    const std::vector<uint32_t> frame = BackBuffer();
    EXPECT_EQ(frame[kW * 4 + 4], 0xFF000000u) << "transparent black, read back opaque";
    EXPECT_EQ(frame[kW * 4 + 12], 0xFF3060A0u);

    Surface* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->StretchRect(back, nullptr, capturedSurface, nullptr, kFilterPoint), kOk);
    EXPECT_EQ(storedWidth(captured), 0);
    EXPECT_EQ(Pixels(capturedSurface), frame);
    EXPECT_FALSE(captured->holdsPixels());
    back->Release();
    for (Surface* surface : { readSurface, sampledSurface, capturedSurface })
        surface->Release();
    for (Texture* t : { read, sampled, captured })
        t->Release();
}

TEST_F(GlDevice, CaptureCopyKeepsTopRowAndOpaqueAlpha)
{
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Rect(0, 0, kW, kH / 2, 0x20FF0000); // translucent vertex alpha must not reach the copy
    Texture* capture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(32, 16, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &capture), kOk);
    Surface* dst = nullptr;
    capture->GetSurfaceLevel(0, &dst);
    Surface* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->StretchRect(back, nullptr, dst, nullptr, kFilterLinear), kOk);
    Surface* copy = nullptr;
    device->CreateOffscreenPlainSurface(32, 16, Format::A8R8G8B8, Pool::SystemMem, &copy);
    ASSERT_EQ(device->GetRenderTargetData(dst, copy), kOk);
    LockedRect r;
    copy->LockRect(&r, kLockReadOnly);
    const uint32_t* px = static_cast<uint32_t*>(r.bits);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[32 * 15], 0xFF000000u);
    copy->UnlockRect();
    copy->Release();
    back->Release();
    dst->Release();
    capture->Release();
}

// The capture copy is made when the texture is first read; until then it must keep the
// frame it was asked for, whatever is drawn on the back buffer meanwhile.
TEST_F(GlDevice, CaptureReadLaterHoldsTheFrameItCopied)
{
    Texture* capture = nullptr;
    Surface* dst = TargetTexture(&capture);
    ASSERT_NE(dst, nullptr);
    Surface* back = nullptr;
    device->GetRenderTarget(0, &back);
    auto captureOf = [&](uint32_t colour) {
        device->Clear(kClearTarget, colour, 1.0f, 0);
        ASSERT_EQ(device->StretchRect(back, nullptr, dst, nullptr, kFilterPoint), kOk);
    };
    auto capturePixel = [&] { return Pixels(dst)[kW + 1]; };
    // A whole clear and a draw after the copy.
    captureOf(0xFF102030);
    device->Clear(kClearTarget, 0xFF405060, 1.0f, 0);
    Rect(0, 0, kW, kH, 0xFFFFFFFF);
    EXPECT_EQ(capturePixel(), 0xFF102030u);
    // A draw without a clear, then a newer copy over a still pending one.
    captureOf(0xFF708090);
    Rect(0, 0, kW, kH, 0xFFFFFFFF);
    EXPECT_EQ(capturePixel(), 0xFF708090u);
    captureOf(0xFF112233);
    captureOf(0xFF445566);
    Rect(0, 0, kW, kH, 0xFFFFFFFF);
    EXPECT_EQ(capturePixel(), 0xFF445566u);
    // Sampled by a draw after the back buffer was cleared again: the captured frame shows.
    captureOf(0xFF8040C0);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, capture);
    Rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(BackBuffer()[kW + 1], 0xFF8040C0u);
    back->Release();
    dst->Release();
    capture->Release();
}

// A frame that opens with the same clear and draw as the last ones starts from the kept
// picture; any change to what that draw reads draws it again.
TEST_F(GlDevice, AKeptOpeningGivesWayToAChangedDraw)
{
    device->SetRenderState(RenderState::ZEnable, 0); // as the frame's 2D pass draws
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), kOk);
    auto fill = [&](uint32_t colour) {
        LockedRect r;
        t->LockRect(0, &r, 0);
        std::fill_n(static_cast<uint32_t*>(r.bits), 4, colour);
        t->UnlockRect(0);
    };
    auto frame = [&](uint32_t vertexColour) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, t);
        Rect(0, 0, kW / 2, kH, vertexColour);
        device->SetTexture(0, nullptr);
        return BackBuffer()[kW + 1];
    };
    // Three frames alike: the second keeps the opening, the third starts from it.
    auto steady = [&](uint32_t vertexColour, uint32_t expected) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frame(vertexColour), expected) << i;
    };
    fill(0xFFFF0000);
    steady(0xFFFFFFFF, 0xFFFF0000u);
    fill(0xFF00FF00);
    steady(0xFFFFFFFF, 0xFF00FF00u);
    steady(0xFF808080, 0xFF008000u);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendZero);
    device->SetRenderState(RenderState::DestBlend, kBlendOne);
    steady(0xFF808080, 0xFF000000u);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    t->Release();
}

TEST_F(GlDevice, EffectFilesCompileAndBasicPassesBlend)
{
    dx::Effect* basic = nullptr;
    for (const char* file : { "basic.fx", "psprite.fx", "psprite2.fx", "mesh.fx", "composite.fx" }) {
        std::ifstream in(std::string(VALNERIA_SOURCE_DIR) + "/assets/effect/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        dx::Effect* e = nullptr;
        std::string error;
        ASSERT_EQ(dx::CreateEffect(device, s.data(), s.size(), &e, &error), kOk) << file << ": " << error;
        if (std::string(file) == "basic.fx")
            basic = e;
        else
            e->Release();
    }
    Texture* t = nullptr;
    device->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &t);
    LockedRect r;
    t->LockRect(0, &r, 0);
    std::fill_n(static_cast<uint32_t*>(r.bits), 4, 0xFF808080u);
    t->UnlockRect(0);
    device->Clear(kClearTarget, 0xFF204060, 1.0f, 0);
    dx::Matrix wvp = device->state().Get(TransformType::Projection);
    basic->SetMatrix("g_wvp", &wvp);
    basic->SetTexture("g_texture", t);
    dx::Vec4 color { 1, 1, 1, 1 };
    basic->SetVector("g_color", &color);
    for (uint32_t pass : { 0u, 1u }) {
        basic->Begin(nullptr, 0);
        basic->BeginPass(pass);
        Rect(pass * 16.0f, 0, pass * 16.0f + 8, 8, 0xFFFFFFFF);
        basic->EndPass();
        basic->End();
    }
    auto px = BackBuffer();
    // Pass 0 inherits "no blending" and replaces; pass 1 adds.
    EXPECT_EQ(px[kW + 1], 0xFF808080u);
    EXPECT_EQ(px[kW + 17], 0xFFA0C0E0u);
    EXPECT_EQ(px[kW + 30], 0xFF204060u);
    basic->Release();
    t->Release();
}

// An int parameter reaches its uniform as the int nearest zero of its value, held to an int's
// range, whatever the game sets it to (a file may declare as int what the game sets as a float).
TEST_F(GlDevice, AnIntParameterPastAnIntsRangeReachesItsUniformHeldToIt)
{
    const std::string file
        = "param float4x4 g_wvp\nparam int g_n\n"
          "vertex v\nlayout(location = LOC_POSITION) in vec3 in_position;\n"
          "void main() { gl_Position = g_wvp * vec4(in_position, 1.0); }\nend\n"
          "fragment f\nvoid main() {\n"
          "    frag_color = vec4(g_n == 2147483647 ? 1.0 : 0.0, g_n == -2147483648 ? 1.0 : 0.0,\n"
          "        g_n == 0 ? 1.0 : 0.0, 1.0);\n}\nend\n"
          "technique T\npass 0 v f\n";
    dx::Effect* effect = nullptr;
    std::string error;
    ASSERT_EQ(dx::CreateEffect(device, file.data(), file.size(), &effect, &error), kOk) << error;
    dx::Matrix wvp = device->state().Get(TransformType::Projection);
    effect->SetMatrix("g_wvp", &wvp);
    const struct {
        float value;
        uint32_t color;
    } cases[] = {
        { 3e9f, 0xFFFF0000u },
        { -3e9f, 0xFF00FF00u },
        { std::numeric_limits<float>::quiet_NaN(), 0xFF0000FFu },
        { std::numeric_limits<float>::infinity(), 0xFFFF0000u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        effect->SetFloat("g_n", c.value);
        device->Clear(kClearTarget, 0xFF808080, 1.0f, 0);
        effect->Begin(nullptr, 0);
        effect->BeginPass(0);
        Rect(0, 0, 8, 8, 0xFFFFFFFF);
        effect->EndPass();
        effect->End();
        EXPECT_EQ(BackBuffer()[kW + 1], c.color);
    }
    effect->Release();
}

TEST_F(GlDevice, LitMeshesTakeTheLightAndTheMaterial)
{
    struct LitVertex {
        float x, y, z, nx, ny, nz;
    };
    auto quad = [&](float x0, float nz) {
        LitVertex v[4] = { { x0, 0, 0, 0, 0, nz }, { x0 + 8, 0, 0, 0, 0, nz }, { x0, 8, 0, 0, 0, nz },
            { x0 + 8, 8, 0, 0, 0, nz } };
        ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex)), kOk);
    };
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFF202020);
    Material m;
    m.diffuse = { 1, 0, 0, 1 };
    m.ambient = { 1, 1, 1, 1 };
    m.emissive = { 0, 0, 0.25f, 0 };
    device->SetMaterial(&m);
    Light light;
    light.diffuse = { 1, 1, 1, 1 };
    light.direction = { 0, 0, 1 }; // shining away from the viewer, onto faces whose normal is -z
    device->SetLight(0, &light);
    device->LightEnable(0, true);
    device->SetFVF(kFvfXyz | kFvfNormal);
    quad(0, -1); // lit: emissive + ambient + red
    quad(16, 1); // facing away from the light: emissive + ambient only
    device->LightEnable(0, false);
    quad(32, -1); // no light: emissive + ambient
    auto px = BackBuffer();
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(px[kW * 4 + 4], 0xFFFF2060)) << std::hex << px[kW * 4 + 4];
    EXPECT_TRUE(near(px[kW * 4 + 20], 0xFF202060)) << std::hex << px[kW * 4 + 20];
    EXPECT_TRUE(near(px[kW * 4 + 36], 0xFF202060)) << std::hex << px[kW * 4 + 36];
}

TEST_F(GlDevice, ProgramErrorsComeBackWithTheCompilersLog)
{
    const std::string text = "param float4 g_color\n"
                             "vertex v\nvoid main() { gl_Position = vec4(0.0); }\nend\n"
                             "fragment f\nvoid main() { frag_color = g_colour; }\nend\n"
                             "technique T\npass 0 v f\n";
    dx::Effect* e = nullptr;
    std::string error;
    EXPECT_LT(dx::CreateEffect(device, text.data(), text.size(), &e, &error), 0);
    EXPECT_EQ(e, nullptr);
    EXPECT_NE(error.find("fragment program"), std::string::npos) << error;
    EXPECT_NE(error.find("g_colour"), std::string::npos) << error;
}

} // namespace
