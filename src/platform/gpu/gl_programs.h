#pragma once

#include "platform/gpu/types.h"

#include <string>

namespace gpu {

// Attribute locations by vertex usage, shared by the built-in programs and effect programs
// (which see them as the LOC_* macros). -1 for inputs no program reads.
int AttributeLocation(DeclUsage usage, int usageIndex);

// Complete GLSL 3.30 sources: the prelude (version, LOC_* macros, frag_color, the
// device's uniforms), the program's own text with its main() renamed, and an epilogue
// that applies the device's conventions (depth range 0..1 remapped, pixel centres at
// integers, row 0 at the top of every target, alpha test). A fragment program assembled
// without the alpha test is for draws whose test passes everything: the software
// rasteriser runs every line of a program for every pixel.
std::string AssembleVertexSource(const std::string& body);
std::string AssembleFragmentSource(const std::string& body, bool alphaTest = true);

// The fixed-function programs: transforms, optional per-vertex lighting with one
// directional light, texture stage 0.
extern const char* const kFixedFunctionVertex;
extern const char* const kFixedFunctionFragment;

} // namespace gpu
