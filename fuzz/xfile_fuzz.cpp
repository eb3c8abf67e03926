// X files: the input is the model "model/fuzz/fuzz.x" of "data/Data1.dat" (with a texture
// "body.png" beside it), on the recording backend. It is loaded as the field loads its models,
// skinned (the frame hierarchy, skin weights, animation sets and the whole-file mesh) and static
// (one mesh with its materials' textures); an object shows each, plays each of its first motions
// for a few frames and draws.
#include "fuzz_support.h"
#include "graphics/graphics_fixture.h"
#include "graphics/model_objects.h"

namespace {

constexpr const char* kName = "model/fuzz/fuzz.x";
constexpr int kMotions = 3;
constexpr int kFramesPerMotion = 4;

// The graphics tests' fixture, set up once; each input loads its models afresh.
class ModelRun : public graphicstest::GraphicsFixture, graphicstest::ModelObjects {
public:
    ModelRun() { Start(Members({})); }

    void Run(const fuzz::Bytes& file)
    {
        log().ClearLogs(); // the backend's logs, which would grow for the whole run
        folder->write(
            "data/Data1.dat", graphicstest::ArchiveBytes(graphicstest::WithStartupEffects(Members(file))));
        skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        FUZZ_CHECK(skinned && skinned->effect);
        for (int skinnedLoad : { 1, 0 }) {
            models.AddModel(gm().device, kName, skinnedLoad);
            cXmodel& object = Attach(static_cast<int>(models.size()) - 1);
            for (int motion = 0; motion < kMotions; ++motion) {
                object.SetMotion(motion, 0.25f);
                for (int frame = 0; frame < kFramesPerMotion; ++frame)
                    object.Update(gm().device);
                object.Draw();
            }
        }
        ReleaseModels();
    }

private:
    void TestBody() override { }

    static std::vector<graphicstest::Member> Members(const fuzz::Bytes& file)
    {
        return { { "effect/skinnedmesh.fx", graphicstest::EffectFile("skinnedmesh.fx") },
            { "model/fuzz/body.png", graphicstest::SolidPng(4, 4, 0xFF808080) }, { kName, file } };
    }
};

} // namespace

FUZZ_TARGET(fuzz::RunOnFixture<ModelRun>)
