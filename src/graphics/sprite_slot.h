#pragma once

#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>

inline constexpr int kSpriteSlotCount = 1024;
// Sprites below this priority draw before the 3D pass, the others after it.
inline constexpr int kSpriteOverlayPriority = 4000;

enum SpriteType : int32_t { kSpriteNone = 0, kSpriteQuad = 1, kSpriteEffectQuad = 2, kSpriteText = 3 };

enum SpriteBlend : int32_t {
    kBlendNone = 0,
    kBlendOpaque = 1,
    kBlendAlpha = 2,
    kBlendAdditive = 3,
    kBlendSubtractive = 4,
    kBlendAlphaTest = 5,
};

// What CreateSprite takes: position and colour.
struct SpriteInputVertex {
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(SpriteInputVertex) == 16);

// A stored vertex (position, colour, texture coordinates), drawn as a triangle strip.
struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

inline constexpr uint32_t kSpriteVertexFvf = gpu::kFvfXyz | gpu::kFvfDiffuse | gpu::kFvfTex1;

struct SpriteQuadGeometry {
    int32_t vertexCount = 0;
    SpriteVertex* vertices = nullptr;
};

struct SpriteTextGeometry {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t color = 0;
    const char* text = nullptr;
};

// One 2D draw record of the graphics manager.
struct SpriteSlot {
    int32_t used = 0;
    int32_t type = kSpriteNone;
    int32_t priority = -1;
    int32_t texture = -1; // texture slot; a font slot for text
    int32_t blendMode = kBlendNone;
    int32_t shown = 0; // 1 = drawn; anything else hides it
    gpu::StateBlock* stateBlock = nullptr;
    dx::Matrix positionMatrix = dx::Matrix::Identity();
    dx::Matrix scaleMatrix = dx::Matrix::Identity();
    float angle = 0.0f; // radians about the axis out of the screen
    float width = 0.0f;
    float height = 0.0f;
    int32_t alphaRef = 0;
    int32_t alpha = 255; // 0 is not drawn
    int32_t stencilFlag = 0;
    int32_t stencilRef = 0;
    gpu::Buffer* positionBuffer = nullptr; // 12 bytes a vertex
    gpu::Buffer* uvBuffer = nullptr; // 8 bytes a vertex
    // SpriteQuadGeometry or SpriteTextGeometry by type.
    void* geometry = nullptr;

    // The reset values; the matrices are left as they are.
    void Reset();
    SpriteQuadGeometry* quad() const { return static_cast<SpriteQuadGeometry*>(geometry); }
    SpriteTextGeometry* text() const { return static_cast<SpriteTextGeometry*>(geometry); }
};
