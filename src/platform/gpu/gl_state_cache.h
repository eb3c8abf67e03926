#pragma once

#include <array>
#include <cstdint>

namespace gpu {

// The GL state the backend sets, remembered so that a draw only changes what differs from
// the one before (the software rasteriser revalidates on every change). All GL state the
// backend touches goes through here.
class GlStateCache {
public:
    // Forgets everything (the next call of each kind reaches GL).
    void Invalidate();

    void Enable(uint32_t capability, bool on);
    void DepthFunc(uint32_t func);
    void DepthMask(bool on);
    void BlendFunc(uint32_t source, uint32_t dest);
    void ColorMask(bool alpha);
    void StencilFunc(uint32_t func, int32_t ref, uint32_t mask);
    void StencilOp(uint32_t fail, uint32_t zfail, uint32_t pass);
    void StencilMask(uint32_t mask);
    void FrontFace(uint32_t mode);
    void CullFace(uint32_t mode);
    void Viewport(int32_t x, int32_t y, int32_t w, int32_t h);
    void DepthRange(float zNear, float zFar);
    void UseProgram(uint32_t program);
    void BindTexture(int unit, uint32_t texture);
    void SamplerParams(
        uint32_t sampler, int unit, int32_t wrapS, int32_t wrapT, int32_t minFilter, int32_t magFilter);
    // Enables exactly the attribute arrays of the mask.
    void AttribArrays(uint32_t mask);

private:
    static constexpr int kCaps = 5;
    static constexpr int kUnits = 8;
    int CapIndex(uint32_t capability) const;

    std::array<int8_t, kCaps> caps_ {};
    uint32_t depthFunc_ = 0;
    int8_t depthMask_ = -1;
    uint32_t blendSrc_ = 0, blendDst_ = 0;
    int8_t alphaMask_ = -1;
    uint32_t stencilFunc_ = 0, stencilMask_ = 0;
    int32_t stencilRef_ = -1;
    uint32_t stencilOps_[3] = {};
    int64_t stencilWriteMask_ = -1;
    uint32_t frontFace_ = 0, cullFace_ = 0;
    int32_t viewport_[4] = { -1, -1, -1, -1 };
    float depthRange_[2] = { -1, -1 };
    int64_t program_ = -1;
    int activeUnit_ = -1;
    std::array<int64_t, kUnits> textures_ {};
    std::array<std::array<int32_t, 4>, kUnits> samplers_ {};
    int64_t attribMask_ = -1;
};

} // namespace gpu
