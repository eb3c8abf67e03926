#pragma once

#include "graphics/model_data.h"
#include "graphics_fixture.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace graphicstest {

// The archive the build made.
inline std::filesystem::path BuiltArchive()
{
    return std::filesystem::path(VALNERIA_BUILD_DIR) / "game" / "data" / "Data1.dat";
}

// A temporary folder, entered as the working folder, whose data/Data1.dat is the built archive.
inline std::unique_ptr<testsupport::TempDir> FolderWithBuiltArchive()
{
    auto folder = std::make_unique<testsupport::TempDir>(true);
    std::filesystem::create_directories(*folder / "data");
    std::filesystem::create_symlink(BuiltArchive(), *folder / "data" / "Data1.dat");
    return folder;
}

// The places of a demo stage as xrig writes them: the start first, then the spots and the
// floor samples.
struct DemoWalk {
    dx::Vec3 start;
    std::vector<dx::Vec3> points;
};

inline DemoWalk ReadDemoWalk(const std::string& member)
{
    DemoWalk walk;
    std::string path = std::string(VALNERIA_BUILD_DIR) + "/gen/walk/" + member;
    path.replace(path.rfind(".x"), 2, ".walk");
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string what;
        dx::Vec3 p;
        if (!(words >> what >> p.x >> p.y >> p.z) || (what != "start" && what != "spot" && what != "sample"))
            continue;
        if (what == "start")
            walk.start = p;
        walk.points.push_back(p);
    }
    return walk;
}

// The graphics manager on the recording backend over the built archive, with the start-up
// effects loaded from it, and a model list.
class DemoDataFixture : public GraphicsFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::is_regular_file(BuiltArchive())) << BuiltArchive();
        folder = FolderWithBuiltArchive();
        OpenDevice();
    }

    void TearDown() override
    {
        models.Clear();
        Stop();
    }

    // Loads a member of the archive into the model list; its model, or null on failure.
    cModelData* Load(const char* member, int skinned)
    {
        if (models.AddModel(gm().device, member, skinned) != gpu::kOk)
            return nullptr;
        return models.at(models.size() - 1).model.get();
    }

    ModelList models;
};

} // namespace graphicstest
