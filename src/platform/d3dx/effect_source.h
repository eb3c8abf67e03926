#pragma once

#include "platform/gpu/types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dx {

// The parsed text of an effect file (the format is described in docs/effect-format.md).
struct EffectSource {
    enum class ParamType { Float, Float2, Float3, Float4, Matrix, Int, Bool, Texture };
    struct Param {
        std::string name;
        ParamType type;
        int count = 1; // array length
        std::vector<float> defaults;
    };
    struct Sampler {
        std::string name;
        int texture = -1; // parameter index, or -1: the device's stage-0 texture
        uint32_t filter = gpu::kFilterLinear;
        uint32_t address = gpu::kAddressWrap;
    };
    struct Stage {
        std::string name;
        bool vertex;
        std::string text;
        int firstLine;
    };
    struct Pass {
        int vertex = -1, fragment = -1; // stage indices
        std::vector<std::pair<gpu::RenderState, uint32_t>> states;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

    std::vector<Param> params;
    std::vector<Sampler> samplers;
    std::vector<Stage> stages;
    std::vector<Technique> techniques;
};

// Floats per element of a parameter type (16 for a matrix).
int ParamWidth(EffectSource::ParamType type);

// Parses an effect file. On failure returns false with "line N: reason" in *error.
bool ParseEffectSource(const char* text, size_t size, EffectSource* out, std::string* error);

// The GLSL uniform declarations of an effect's parameters and samplers.
std::string UniformDeclarations(const EffectSource& source);

} // namespace dx
