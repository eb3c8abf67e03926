// X files: the input is the model "model/fuzz/fuzz.x" of "data/Data1.dat" (with a texture
// "body.png" beside it), on the recording backend. It is loaded as the field loads its models,
// skinned (the frame hierarchy, skin weights, animation sets and the whole-file mesh) and static
// (one mesh with its materials' textures); an object shows each, plays each of its first motions
// for a few frames and draws. The field's rays are cast at the whole-file mesh of each object:
// from above some of its vertices, the three wall rays and the one straight down.
#include "fuzz_support.h"
#include "graphics/graphics_fixture.h"
#include "graphics/mesh_object.h"
#include "graphics/model_objects.h"
#include "platform/d3dx/ray_mesh.h"
#include "world/geometry.h"

#include <algorithm>
#include <bit>

namespace {

constexpr const char* kName = "model/fuzz/fuzz.x";
constexpr int kMotions = 3;
constexpr int kFramesPerMotion = 4;
constexpr uint32_t kRayOrigins = 8;
constexpr dx::Vec4 kFieldRays[] = { { 0, 0, -1, 1 }, { 1, 0, -1, 1 }, { -1, 0, -1, 1 }, { 0, -1, 0, 1 } };

// The same hits, with the nearest one's distance bit for bit.
bool SameHits(const dx::RayHit& a, const dx::RayHit& b)
{
    return a.hit == b.hit && a.all.size() == b.all.size() && a.nearest.faceIndex == b.nearest.faceIndex
        && std::bit_cast<uint32_t>(a.nearest.dist) == std::bit_cast<uint32_t>(b.nearest.dist);
}

// The field's rays at the object's mesh from one unit above each of a few of its vertices,
// spread over them; the mesh's ray tree finds what every face finds.
void CastRays(const cXmodel& object)
{
    const dx::Mesh* mesh = MeshObject::Of(object.mesh);
    if (!mesh)
        return;
    const uint32_t vertices = mesh->GetNumVertices();
    const uint32_t origins = std::min(vertices, kRayOrigins);
    for (uint32_t i = 0; i < origins; ++i) {
        const dx::Vec3 above = mesh->Position(static_cast<uint32_t>(uint64_t { i } * vertices / origins))
            + dx::Vec3 { 0, 1, 0 };
        const dx::Vec4 origin { object.position.x + above.x, object.position.y + above.y,
            object.position.z + above.z, 1 };
        for (const dx::Vec4& ray : kFieldRays) {
            cPlane plane;
            float distance = 0;
            IntersectRayMesh(plane, origin, ray, object.rotation, object, &distance);
            const dx::Vec3 direction { ray.x, ray.y, ray.z };
            FUZZ_CHECK(SameHits(
                dx::Intersect(*mesh, above, direction), dx::IntersectEachFace(*mesh, above, direction)));
        }
    }
}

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
            CastRays(object);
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
