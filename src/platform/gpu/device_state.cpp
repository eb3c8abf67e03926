/*
 * Builds the starting values of a device's state as one plain value, and turns a number of
 * primitives into the number of vertices, or of indices, that they take up. Neither function keeps
 * anything between calls.
 */
#include "platform/gpu/device_state.h"

namespace gpu {

DeviceState DeviceState::Defaults(uint32_t width, uint32_t height)
{
    // What is not assigned below keeps its member initialiser: no texture, stream, index buffer,
    // declaration or program is bound, the fvf is 0 and the light is off.
    DeviceState s;
    auto set = [&](RenderState rs, uint32_t v) { s.render[static_cast<int>(rs)] = v; };
    set(RenderState::ZEnable, 1);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::ZFunc, kCmpLessEqual);
    set(RenderState::AlphaBlendEnable, 0);
    set(RenderState::SrcBlend, kBlendOne);
    set(RenderState::DestBlend, kBlendZero);
    set(RenderState::AlphaTestEnable, 0);
    set(RenderState::AlphaRef, 0);
    set(RenderState::AlphaFunc, kCmpAlways);
    set(RenderState::StencilEnable, 0);
    set(RenderState::StencilFunc, kCmpAlways);
    set(RenderState::StencilRef, 0);
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::StencilFail, kStencilKeep);
    set(RenderState::StencilZFail, kStencilKeep);
    set(RenderState::StencilPass, kStencilKeep);
    set(RenderState::CullMode, kCullCcw);
    set(RenderState::Lighting, 1);
    set(RenderState::Ambient, 0);
    set(RenderState::ShadeMode, kShadeGouraud);
    set(RenderState::ColorVertex, 1);
    // The stage values exist once, not once per texture unit, while the sampler values below are
    // filled in for all eight units.
    auto stage = [&](TextureStageState ts, uint32_t v) { s.stage[static_cast<int>(ts)] = v; };
    stage(TextureStageState::ColorOp, kTopModulate);
    stage(TextureStageState::ColorArg1, kTaTexture);
    stage(TextureStageState::ColorArg2, kTaCurrent);
    stage(TextureStageState::AlphaOp, kTopSelectArg1);
    stage(TextureStageState::AlphaArg1, kTaTexture);
    stage(TextureStageState::AlphaArg2, kTaCurrent);
    for (auto& unit : s.sampler) {
        unit[static_cast<int>(SamplerState::AddressU)] = kAddressWrap;
        unit[static_cast<int>(SamplerState::AddressV)] = kAddressWrap;
        unit[static_cast<int>(SamplerState::MinFilter)] = kFilterPoint;
        unit[static_cast<int>(SamplerState::MagFilter)] = kFilterPoint;
    }
    for (auto& m : s.transforms)
        m = dx::Matrix::Identity();
    // The depth range 0 to 1 leaves depths unscaled.
    s.viewport = { 0, 0, width, height, 0.0f, 1.0f };
    return s;
}

// Lists spend new vertices on each primitive, strips and fans share them: 4 triangles take 12
// vertices as a list but 4 + 2 = 6 as a strip or a fan.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitives)
{
    // Without this case the strip formulas would give 1 or 2 vertices for nothing to draw.
    if (primitives == 0)
        return 0;
    switch (type) {
    case PrimitiveType::PointList:
        return primitives;
    case PrimitiveType::LineList:
        return primitives * 2;
    case PrimitiveType::LineStrip:
        return primitives + 1;
    case PrimitiveType::TriangleList:
        return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitives + 2;
    }
    return 0;
}

} // namespace gpu
