#pragma once

#include "rig_description.h"
#include "rig_geometry.h"

#include <string>

namespace xrig {

// The text X file of a rig. A figure: frame "Root" holding the skinned mesh "Body" and the
// bone frames (translations from their parents), one animation set per motion in motion
// order, rotation keys only. A stage: frame "Stage" with the unskinned mesh "Stage".
// Every mesh has normals and texture coordinates, so its vertices are 32 bytes.
std::string WriteX(const Rig& rig, const RigMesh& mesh, const std::string& sourceName);

} // namespace xrig
