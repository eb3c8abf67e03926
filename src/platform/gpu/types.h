/*
 * Gives the device, its resources and the backends one shared set of values: result codes, state
 * names with their settings, and plain records passed between them. Scoped enums that end in Count
 * double as array indices, while those with values 1, 2, 4 are flags to be combined with a bitwise
 * or. The records carry defaults, so a caller needs to fill in only what differs.
 */
#pragma once

#include "platform/d3dx/math.h"

#include <cstdint>

// Values and records of the graphics device. The names are this layer's own; the semantics
// are those the game code was written for (see docs/graphics.md).

namespace gpu {

// Operation results: 0 success, negative failure.
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = -1;
inline constexpr Result kOutOfMemory = -2;
inline constexpr Result kInvalidCall = -3;
inline constexpr Result kDeviceLost = -4;
inline constexpr Result kDeviceNotReset = -5;

// Looks at the sign alone, so a positive result would count as success.
inline bool Failed(Result r)
{
    return r < 0;
}

// A 32-bit 0xAARRGGBB colour.
using Color = uint32_t;

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
};

// Each value is an index into the state arrays, which are sized by Count. A new state goes before
// Count, and code that indexes must cast explicitly.
enum class RenderState : int {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    AlphaTestEnable,
    AlphaRef,
    AlphaFunc,
    StencilEnable,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    StencilFail,
    StencilZFail,
    StencilPass,
    CullMode,
    Lighting,
    Ambient,
    ShadeMode,
    ColorVertex,
    Count
};

enum class TextureStageState : int { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, Count };

enum class SamplerState : int { AddressU, AddressV, MinFilter, MagFilter, Count };

enum class TransformType : int { World, View, Projection, Count };

// Values of the states above.
enum Cmp : uint32_t {
    kCmpNever = 1,
    kCmpLess,
    kCmpEqual,
    kCmpLessEqual,
    kCmpGreater,
    kCmpNotEqual,
    kCmpGreaterEqual,
    kCmpAlways
};
enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendDestColor,
    kBlendInvDestColor,
};
enum StencilOp : uint32_t { kStencilKeep = 1, kStencilZero, kStencilReplace, kStencilIncr, kStencilDecr };
enum Cull : uint32_t { kCullNone = 1, kCullCw, kCullCcw };
enum Shade : uint32_t { kShadeFlat = 1, kShadeGouraud };
enum TextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1,
    kTopSelectArg2,
    kTopModulate,
    kTopAdd,
    kTopSubtract
};
enum TextureArg : uint32_t { kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2 };
enum Address : uint32_t { kAddressWrap = 1, kAddressMirror, kAddressClamp };
enum Filter : uint32_t { kFilterPoint = 1, kFilterLinear };

enum class PrimitiveType : int {
    PointList = 1,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan
};

// Separate bits: clearing colour, depth and stencil together is 1 | 2 | 4 = 7.
enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

enum class Format : int { Unknown = 0, A8R8G8B8, X8R8G8B8, D24S8 };
enum class Pool : int { Default = 0, Managed, SystemMem };
enum Usage : uint32_t { kUsageRenderTarget = 1, kUsageDynamic = 2, kUsageWriteOnly = 4 };
// Texture::LockRect acts on the discard bit only; unlocking uploads the pixels whichever flags
// were given.
enum LockFlags : uint32_t { kLockReadOnly = 1, kLockDiscard = 2 };

// A texture and its level-0 surface share a description except for this type, which the Texture
// constructor rewrites for the surface.
enum class ResourceType : int { Surface = 1, Texture = 3 };

// The level-0 description of a texture or the description of a surface.
struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    uint32_t usage = 0;
    Pool pool = Pool::Managed;
    int multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// pitch is the distance in bytes from one row to the next, so row y starts at bits + y * pitch. A
// 640-pixel row at 4 bytes a pixel gives 2560.
struct LockedRect {
    int pitch = 0;
    void* bits = nullptr;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// One directional light (the only kind the game uses).
struct Light {
    ColorF diffuse { 1, 1, 1, 0 };
    ColorF specular {};
    ColorF ambient {};
    dx::Vec3 direction { 0, 0, 1 };
};

struct Material {
    ColorF diffuse;
    ColorF ambient;
    ColorF specular;
    ColorF emissive;
    float power = 0;
};
// Four colours of 16 bytes plus one float make 68, so this fails the build if a field is added or
// padding appears.
static_assert(sizeof(Material) == 68);

// Vertex layouts.
enum class DeclType : int { Float1, Float2, Float3, Float4, Color, UByte4 };
enum class DeclUsage : int { Position, BlendWeight, BlendIndices, Normal, PSize, TexCoord, Color };

// FvfElements fills this by position in braces, so reordering the fields would put its values in
// the wrong places. offset counts bytes from the start of the vertex.
struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    DeclType type = DeclType::Float3;
    DeclUsage usage = DeclUsage::Position;
    uint8_t usageIndex = 0;
};

// Flexible vertex formats for draws from memory and fixed-function buffers.
enum Fvf : uint32_t {
    kFvfXyz = 0x002,
    kFvfNormal = 0x010,
    kFvfPSize = 0x020,
    kFvfDiffuse = 0x040,
    kFvfTex1 = 0x100
};

struct PresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::X8R8G8B8;
    uint32_t backBufferCount = 1;
    bool windowed = true;
    bool autoDepthStencil = true;
    Format depthStencilFormat = Format::D24S8;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::X8R8G8B8;
};

// Behaviour flags for device creation.
enum CreateFlags : uint32_t {
    kCreateHardwareVertexProcessing = 1,
    kCreateSoftwareVertexProcessing = 2,
    kCreateMultithreaded = 4
};

struct Caps {
    // Pixel program version as (major << 8) | minor.
    uint32_t pixelShaderVersion = 0;
};
inline constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor)
{
    // Versions compare as plain integers while minor stays below 256: 2.1 gives 0x201, which is
    // less than 0x300 for 3.0.
    return (major << 8) | minor;
}

} // namespace gpu
