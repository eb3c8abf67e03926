#pragma once

#include "platform/d3dx/mesh.h"
#include "platform/d3dx/xfile_frame.h"

#include <string>

namespace dx {

// Text listings for comparing models: numbers to four significant digits, so that two loads
// of equal content list the same text.

// One line per frame (indented by depth: name and matrix), then per mesh container its name,
// its mesh, materials and bones.
std::string DumpFrameTree(const Frame* root);

// Format, stride, counts and the attribute table.
std::string DumpMesh(const Mesh& mesh);

} // namespace dx
