#pragma once

#include "content/model_tables.h"
#include "core/text_utils.h"
#include "graphics/model_data.h"
#include "graphics_fixture.h"
#include "platform/d3dx/ray_mesh.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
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

// Every stage path the field can load: each row, with "map/fild/" replaced by each folder.
inline std::vector<std::string> StagePaths()
{
    std::set<std::string> paths;
    for (const StageModelEntry& row : kStageModelTable)
        for (const char* folder : kMapFolders) {
            char path[260] = {};
            std::strncpy(path, row.file, sizeof path - 1);
            ReplaceAll(path, "map/fild/", folder);
            paths.insert(path);
        }
    return { paths.begin(), paths.end() };
}

// Why a character model does not serve a character that plays `motions` motions (each with a
// length, keying every bone and joint, since the controller leaves unkeyed frames as another
// object or motion left them) and, for the player, holds the sword at its hand joint; empty
// when it does.
inline std::string CharacterModelProblem(cModelData& m, std::uint32_t motions, bool swordHand)
{
    if (!m.frameRoot || !m.controller)
        return "no frames or no motions";
    if (m.controller->GetNumAnimationSets() < motions)
        return std::to_string(m.controller->GetNumAnimationSets()) + " motions, fewer than "
            + std::to_string(motions);
    if (swordHand && !m.FindFrame("handend2_XM_Joint"))
        return "no hand joint for the sword";
    for (std::uint32_t s = 0; s < m.controller->GetNumAnimationSets(); ++s) {
        const dx::AnimationSet& set = *m.controller->GetAnimationSet(s);
        if (!(set.GetPeriod() > 0.0))
            return "motion " + std::to_string(s) + " has no length";
        std::set<std::string> keyed;
        for (std::uint32_t c = 0; c < set.GetNumAnimations(); ++c)
            keyed.insert(set.GetAnimationName(c));
        for (const auto& [name, entry] : m.frameNames)
            if (entry.frame != m.frameRoot && !keyed.count(entry.frame->name))
                return "motion " + std::to_string(s) + " leaves " + entry.frame->name + " alone";
    }
    return "";
}

// Why a sword model lacks the two ends of its trail along the blade; empty when it has them.
inline std::string SwordProblem(cModelData& m)
{
    const FrameMatrixEntry* guard = m.FindFrame("top_Joint");
    const FrameMatrixEntry* tip = m.FindFrame("topend_Joint");
    if (!guard || !tip)
        return "no top_Joint or topend_Joint";
    const float along
        = std::fabs(tip->frame->transformationMatrix.m[3][2] - guard->frame->transformationMatrix.m[3][2]);
    return along > 5.0f ? "" : "the two ends of the trail lie " + std::to_string(along) + " apart";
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

// The hit face's normal as the collision passes take it: from its corners in index order.
inline dx::Vec3 FaceNormal(const dx::Mesh& mesh, std::uint32_t face)
{
    const std::uint16_t* i = mesh.IndexData() + face * 3;
    const dx::Vec3 a = mesh.Position(i[0]), b = mesh.Position(i[1]), c = mesh.Position(i[2]);
    return dx::Vec3Normalize(dx::Vec3Cross(b - a, c - a));
}

// Rays start this far above a place on a floor, and find the floor at most this far below them.
inline constexpr float kSampleRise = 12.0f, kSampleReach = 40.0f;

// The height of the floor under p: of the upward face that a ray dropped from kSampleRise
// above p meets within kSampleReach; nothing when there is none.
inline std::optional<float> FloorUnder(const dx::Mesh& mesh, const dx::Vec3& p)
{
    const dx::RayHit down = dx::Intersect(mesh, { p.x, p.y + kSampleRise, p.z }, { 0, -1, 0 });
    if (!down.hit || down.nearest.dist > kSampleReach || FaceNormal(mesh, down.nearest.faceIndex).y <= 0.5f)
        return std::nullopt;
    return p.y + kSampleRise - down.nearest.dist;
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
