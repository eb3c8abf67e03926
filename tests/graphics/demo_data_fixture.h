#pragma once

#include "graphics/model_data.h"
#include "graphics_fixture.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace graphicstest {

// The graphics manager on the recording backend in a temporary working folder whose
// data/Data1.dat is the archive the build made (build/game/data/Data1.dat), with the
// start-up effects loaded from it.
class DemoDataFixture : public ::testing::Test {
protected:
    static std::filesystem::path BuiltArchive()
    {
        return std::filesystem::path(VALNERIA_BUILD_DIR) / "game" / "data" / "Data1.dat";
    }

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::is_regular_file(BuiltArchive())) << BuiltArchive();
        folder = std::make_unique<testsupport::TempDir>(true);
        std::filesystem::create_directories(*folder / "data");
        std::filesystem::create_symlink(BuiltArchive(), *folder / "data" / "Data1.dat");
        gpu::GetDriverTestConfig() = {};
        gpu::GetDriverTestConfig().forceRecording = true;
        ASSERT_EQ(gm().CreateDevice(1280, 720, 1), 1);
        LoadShaderEffects();
        StartCameras();
    }

    void TearDown() override
    {
        models.Clear();
        gm().ReleaseAllSprites();
        gm().ReleaseAllTextures();
        gm().Release();
        gm().spriteEffect = nullptr;
        GetShaderEffects().Clear();
        gpu::GetDriverTestConfig() = {};
        folder.reset();
    }

    static cGraphicsManager& gm() { return g_graphicsManager; }

    // Loads a member of the archive into the model list; its entry, or null on failure.
    cModelData* Load(const char* member, int skinned)
    {
        if (models.AddModel(gm().device, member, skinned) != gpu::kOk)
            return nullptr;
        return models.at(models.size() - 1).model.get();
    }

    ModelList models;
    std::unique_ptr<testsupport::TempDir> folder;
};

} // namespace graphicstest
