#pragma once

#include "archive_fixture.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"
#include "platform/gpu/driver.h"
#include "platform/gpu/recording_backend.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace graphicstest {

// Every camera reset and inactive, then camera 0 for the screen and camera 1 the 3D camera
// (field of view pi/4), and the 2D transform of the 1280 x 720 virtual screen.
inline void StartCameras()
{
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
    g_graphicsManager.matrix2D = dx::MatrixTranslation(-640, -360, 0);
}

// The one graphics manager on the recording backend, in a temporary working folder whose
// data/Data1.dat holds the start-up effects (loaded as at start-up) and the given members.
class GraphicsFixture : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override { Stop(); }

    void Start(const std::vector<Member>& extra, bool withEffects = true)
    {
        folder = FolderWithArchive(withEffects ? WithStartupEffects(extra) : extra);
        OpenDevice();
    }

    // The device on the recording backend over the working folder's archive, its effects
    // loaded as at start-up, the cameras as at start-up.
    void OpenDevice()
    {
        gpu::GetDriverTestConfig() = {};
        gpu::GetDriverTestConfig().forceRecording = true;
        ASSERT_EQ(gm().CreateDevice(1280, 720, 1), 1);
        LoadShaderEffects();
        StartCameras();
    }

    void Stop()
    {
        gm().ReleaseAllSprites();
        gm().ReleaseAllTextures();
        gm().Release();
        gm().spriteEffect = nullptr;
        GetShaderEffects().Clear();
        gpu::GetDriverTestConfig() = {};
        folder.reset();
    }

    static cGraphicsManager& gm() { return g_graphicsManager; }
    gpu::RecordingBackend& log() { return static_cast<gpu::RecordingBackend&>(gm().device->backend()); }

    std::unique_ptr<testsupport::TempDir> folder;
};

} // namespace graphicstest
