#pragma once

#include "platform/gpu/types.h"

#include <string>
#include <vector>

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

// A uniform that a program's batch form reads per vertex, at this attribute location (a
// matrix takes four).
struct VertexUniform {
    std::string name;
    int location;
};

// The two stages of a program's batch form: each of the uniforms is a vertex input of the same
// name, and the fragment stage reads the uniforms it declares as flat inputs of the same value
// handed on by the vertex stage. So draws that differ only in those uniforms can be drawn as
// one, with the program's arithmetic unchanged. Only uniforms declared one to a line as
// "uniform TYPE NAME;" of float, vector and matrix types are turned.
struct ProgramSources {
    std::string vertex, fragment;
};
// The attribute locations a vertex program may read (the LOC_* macros it names), as bits; all
// of them where it names a location by number.
uint32_t VertexInputLocations(const std::string& vertex);
ProgramSources AssembleBatchForm(const std::string& vertex, const std::string& fragment,
    const std::vector<VertexUniform>& uniforms, bool alphaTest);

// The fixed-function programs: transforms, optional per-vertex lighting with one
// directional light, texture stage 0.
extern const char* const kFixedFunctionVertex;
extern const char* const kFixedFunctionFragment;

} // namespace gpu
