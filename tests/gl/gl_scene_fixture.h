#pragma once

#include "../graphics/graphics_fixture.h"
#include "core/system_context.h"
#include "gl_driver_leaks.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/shader_effect.h"
#include "graphics/sprite_ops.h"
#include "graphics/texture_handle.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <vector>

namespace gltest {

using graphicstest::Member;

// A PNG whose top half is one ARGB colour and bottom half another.
inline std::vector<unsigned char> TwoColourPng(int w, int h, uint32_t top, uint32_t bottom)
{
    return graphicstest::Png(w, h, [h, top, bottom](int, int y) { return y < h / 2 ? top : bottom; });
}

// The game's graphics manager on GL (SDL's off-screen driver) with a 1280 x 720 back
// buffer, the start-up effects, camera 0 for the screen and camera 1 standing at
// (0, 0, -600) looking at the origin. The archive members given to Open are loaded as
// textures into slots 10, 11, ... and given handles.
class GlScene : public ::testing::Test {
protected:
    void Open(const std::vector<Member>& textures)
    {
        OpenDevice(textures, 1280, 720);
        if (HasFatalFailure())
            return;
        LookFrom({ 0, 0, -600 });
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
    // The device alone on a w x h back buffer, over an archive of the start-up effects and
    // the members, with the cameras as at start-up.
    void OpenDevice(const std::vector<Member>& members, int w, int h)
    {
        OpenDeviceIn(graphicstest::FolderWithArchive(graphicstest::WithStartupEffects(members)), w, h);
    }
    // The same in a working folder made by the caller.
    void OpenDeviceIn(std::unique_ptr<testsupport::TempDir> workingFolder, int w, int h)
    {
        GL_DRIVER_LEAKS_BEGIN();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder = std::move(workingFolder);
        window = plat::CreateWindow("gl", 0, 0, w, h, plat::DefWindowProc);
        ASSERT_NE(window, nullptr);
        GetSystemContext().window = window;
        gpu::GetDriverTestConfig() = {};
        ASSERT_EQ(gm().CreateDevice(w, h, 1), 1);
        ASSERT_EQ(dynamic_cast<gpu::RecordingBackend*>(&gm().device->backend()), nullptr) << "not on GL";
        LoadShaderEffects();
        graphicstest::StartCameras();
    }
    // Serves the start-up effects and the members from the archive from now on, for the
    // texture manager to load by name.
    void ReplaceArchive(const std::vector<Member>& members) const
    {
        folder->write(
            "data/Data1.dat", graphicstest::ArchiveBytes(graphicstest::WithStartupEffects(members)));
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
