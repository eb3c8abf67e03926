/*
 * Bakes a stage's light into its choice of textures. Each face's normal is compared with a fixed
 * light direction to pick one of three shades, and the face is then pointed at a material made for
 * that shade.
 */
#include "stage_shading.h"

#include <map>
#include <utility>

namespace xrig {

namespace {

// Light from above, in front (-z) and a little from the left (-x).
const dx::Vec3 kLight = dx::Vec3Normalize({ -0.4f, 1.0f, -0.7f });

// The first three corners give the normal, so they must not lie on one line. A level floor scores
// about 0.78 (shade 0), a wall facing -z about 0.54 (shade 1) and one facing +x is negative (shade
// 2).
int ShadeOf(const RigMesh& mesh, const RigFace& f)
{
    const dx::Vec3& a = mesh.vertices[f.corners[0]].position;
    const dx::Vec3& b = mesh.vertices[f.corners[1]].position;
    const dx::Vec3& c = mesh.vertices[f.corners[2]].position;
    const float light = dx::Vec3Dot(dx::Vec3Normalize(dx::Vec3Cross(b - a, c - a)), kLight);
    return light >= 0.7f ? 0 : light >= 0.25f ? 1 : 2;
}

} // namespace

std::string ShadeTexture(const std::string& texture, int shade)
{
    if (shade == 0)
        return texture;
    const size_t dot = texture.rfind('.');
    const std::string stem = texture.substr(0, dot),
                      extension = dot == std::string::npos ? "" : texture.substr(dot);
    return stem + "_s" + std::to_string(shade) + extension;
}

void ShadeStage(Rig* rig, RigMesh* mesh)
{
    std::map<std::pair<int, int>, int> used;
    std::vector<RigMaterial> materials;
    for (RigFace& f : mesh->faces) {
        const RigMaterial& source = rig->materials[f.material];
        const int shade = source.texture.empty() ? 0 : ShadeOf(*mesh, f);
        // The key is the old material index and the shade; the value is the index in the new list.
        auto [it, added] = used.try_emplace({ f.material, shade }, static_cast<int>(materials.size()));
        if (added) {
            RigMaterial m = source;
            if (shade > 0) {
                m.name += "_s" + std::to_string(shade);
                m.texture = ShadeTexture(source.texture, shade);
            }
            materials.push_back(m);
        }
        f.material = it->second;
    }
    // Replaced only after the loop, because the faces still to come hold old indices.
    rig->materials = std::move(materials);
}

} // namespace xrig
