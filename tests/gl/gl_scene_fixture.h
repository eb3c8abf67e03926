#pragma once

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The GL driver keeps a few allocations of its own for good; leaks are checked by the
// recording-backend tests instead.
#define GL_SCENE_LEAKS_BEGIN() __lsan_disable()
#define GL_SCENE_LEAKS_END() __lsan_enable()
#else
#define GL_SCENE_LEAKS_BEGIN()
#define GL_SCENE_LEAKS_END()
#endif

#include "../graphics/archive_fixture.h"
#include "app/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/shader_effect.h"
#include "graphics/sprite_ops.h"
#include "graphics/texture_handle.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace gltest {

using graphicstest::Member;

// A PNG whose top half is one ARGB colour and bottom half another.
inline std::vector<unsigned char> TwoColourPng(int w, int h, uint32_t top, uint32_t bottom)
{
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = y < h / 2 ? top : bottom;
            px.insert(px.end(),
                { static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                    static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 24) });
        }
    std::vector<unsigned char> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<unsigned char>*>(ctx);
            v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// The game's graphics manager on GL (SDL's off-screen driver) with a 1280 x 720 back
// buffer, the start-up effects, camera 0 for the screen and camera 1 standing at
// (0, 0, -600) looking at the origin. The archive members given to Open are loaded as
// textures into slots 10, 11, ... and given handles.
class GlScene : public ::testing::Test {
protected:
    void Open(const std::vector<Member>& textures)
    {
        GL_SCENE_LEAKS_BEGIN();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder = std::make_unique<testsupport::TempDir>(true);
        std::vector<Member> members = graphicstest::StartupEffects();
        members.insert(members.end(), textures.begin(), textures.end());
        folder->write("data/Data1.dat", graphicstest::ArchiveBytes(members));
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
        LookFrom({ 0, 0, -600 });
        gm().matrix2D = dx::MatrixTranslation(-640, -360, 0);
        handles.resize(textures.size());
        for (size_t i = 0; i < textures.size(); ++i) {
            const int slot = 10 + static_cast<int>(i);
            TextureHandle& h = handles[i];
            std::strncpy(h.name, textures[i].first.c_str(), sizeof h.name - 1);
            ASSERT_EQ(gm().LoadTexture(slot, h.name, 0), slot);
            h.slot = slot;
            h.width = static_cast<int32_t>(gm().textureSlots[slot].desc.width);
            h.height = static_cast<int32_t>(gm().textureSlots[slot].desc.height);
        }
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
        GL_SCENE_LEAKS_END();
        folder.reset();
    }

    static cGraphicsManager& gm() { return g_graphicsManager; }

    // Camera 1 stands at eye, looking at the origin.
    void LookFrom(const dx::Vec3& eye)
    {
        Camera& c = GetCameras()[1];
        c.position = { eye.x, eye.y, eye.z, 1 };
        c.eye = eye;
        c.lookAt = { 0, 0, 0 };
        c.up = { 0, 1, 0 };
        c.view = dx::MatrixLookAtLH(c.eye, c.lookAt, c.up);
    }

    // One frame as the frame loop runs it: camera 0 on the device, then the render.
    int Render()
    {
        const Camera& c = GetCameras()[0];
        gm().device->SetTransform(gpu::TransformType::View, &c.view);
        gm().device->SetTransform(gpu::TransformType::Projection, &c.projection);
        return gm().RenderFrame();
    }

    // A render target's pixels, rows top first.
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
        std::vector<uint32_t> px = Read(back);
        back->Release();
        return px;
    }

    // One frame; the back buffer afterwards.
    std::vector<uint32_t> Frame()
    {
        EXPECT_EQ(Render(), 1);
        return BackBuffer();
    }

    // An untextured sprite covering the screen below the 3D pass.
    void Background(uint32_t color)
    {
        const SpriteInputVertex v[4]
            = { { 1280, 0, 0, color }, { 1280, 720, 0, color }, { 0, 0, 0, color }, { 0, 720, 0, color } };
        ASSERT_EQ(gm().CreateSprite(0, 0, -1, 1, kBlendOpaque, 4, v), 0);
    }

    uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y) * width + x]; }

    std::unique_ptr<testsupport::TempDir> folder;
    plat::Window* window = nullptr;
    std::vector<TextureHandle> handles;
    uint32_t width = 0;
};

// Channels within a small tolerance of the expected colour.
inline ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance) {
            std::ostringstream text;
            text << std::hex << "0x" << got << " is not near 0x" << want;
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gltest
