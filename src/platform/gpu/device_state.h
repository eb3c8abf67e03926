#pragma once

#include "platform/gpu/types.h"

#include <array>
#include <cstdint>

namespace gpu {

class Texture;
class Buffer;
class VertexDeclaration;
class Program;
class Surface;

inline constexpr int kTextureUnits = 8;
inline constexpr int kStreams = 2;

struct StreamBinding {
    Buffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

// Everything a draw depends on. Reset to the defaults at creation and by every device reset.
struct DeviceState {
    std::array<uint32_t, static_cast<int>(RenderState::Count)> render {};
    std::array<uint32_t, static_cast<int>(TextureStageState::Count)> stage {};
    std::array<std::array<uint32_t, static_cast<int>(SamplerState::Count)>, kTextureUnits> sampler {};
    std::array<Texture*, kTextureUnits> textures {};
    std::array<dx::Matrix, static_cast<int>(TransformType::Count)> transforms {};
    Light light;
    bool lightEnabled = false;
    Material material;
    Viewport viewport;
    uint32_t fvf = 0;
    VertexDeclaration* declaration = nullptr;
    std::array<StreamBinding, kStreams> streams {};
    Buffer* indices = nullptr;
    Program* program = nullptr;

    uint32_t Get(RenderState s) const { return render[static_cast<int>(s)]; }
    uint32_t Get(TextureStageState s) const { return stage[static_cast<int>(s)]; }
    const dx::Matrix& Get(TransformType t) const { return transforms[static_cast<int>(t)]; }

    // The defaults of a freshly created or reset device, with the viewport covering the
    // back buffer.
    static DeviceState Defaults(uint32_t width, uint32_t height);
};

// One draw as the backend sees it: the source of its vertices and the state it runs with.
struct DrawCall {
    PrimitiveType primitive = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;
    uint32_t startVertex = 0;
    // Indexed draws.
    bool indexed = false;
    int32_t baseVertex = 0;
    uint32_t startIndex = 0;
    // Draws from memory: one stream of the fvf layout.
    const void* userVertices = nullptr;
    uint32_t userStride = 0;
    const DeviceState* state = nullptr;
    // The render target's size, for the pixel-centre rule.
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
};

uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitives);

} // namespace gpu
