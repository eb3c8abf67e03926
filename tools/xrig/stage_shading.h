#pragma once

#include "rig_description.h"
#include "rig_geometry.h"

namespace xrig {

// Static models are drawn unlit, texture times colour, so a stage's light is in its
// textures: each face takes the shade of its material that suits its turn to the light,
// the plain texture "NAME.png" for floors and faces turned to the light, "NAME_s1.png" for
// faces across it and "NAME_s2.png" for faces turned away. The materials become one per
// material and shade in use, in order of first use.
void ShadeStage(Rig* rig, RigMesh* mesh);

// The texture file of a shade of a material's texture: "ground.png", 1 -> "ground_s1.png".
std::string ShadeTexture(const std::string& texture, int shade);

inline constexpr int kStageShades = 3;

} // namespace xrig
