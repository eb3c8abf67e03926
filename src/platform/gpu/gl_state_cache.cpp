/*
 * Keeps a copy of GL state and drops calls that would set what is already set. Each setter
 * compares its arguments with the remembered ones, and on a difference records them and calls GL.
 * This holds only while nobody changes the same state directly; after such a change Invalidate
 * must run, or a needed call would be skipped.
 */
#include "platform/gpu/gl_state_cache.h"

#include <epoxy/gl.h>

namespace gpu {

// Assigning a fresh object puts the members back to the start values in the header, so a newly
// added one is covered too.
void GlStateCache::Invalidate()
{
    *this = GlStateCache();
}

// Gives the slot in caps_, which has kCaps places. For -1 Enable remembers nothing and calls GL
// each time.
int GlStateCache::CapIndex(uint32_t capability) const
{
    switch (capability) {
    case GL_DEPTH_TEST:
        return 0;
    case GL_BLEND:
        return 1;
    case GL_STENCIL_TEST:
        return 2;
    case GL_CULL_FACE:
        return 3;
    case GL_SCISSOR_TEST:
        return 4;
    }
    return -1;
}

void GlStateCache::Enable(uint32_t capability, bool on)
{
    int i = CapIndex(capability);
    // 1 is on and 2 is off, which leaves the initial 0 to mean not known.
    int8_t want = on ? 1 : 2;
    if (i >= 0 && caps_[i] == want)
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    if (i >= 0)
        caps_[i] = want;
}

void GlStateCache::DepthFunc(uint32_t func)
{
    if (depthFunc_ != func)
        glDepthFunc(depthFunc_ = func);
}

void GlStateCache::DepthMask(bool on)
{
    if (depthMask_ != int8_t(on)) {
        depthMask_ = int8_t(on);
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::BlendFunc(uint32_t source, uint32_t dest)
{
    if (blendSrc_ != source || blendDst_ != dest) {
        blendSrc_ = source;
        blendDst_ = dest;
        glBlendFunc(source, dest);
    }
}

void GlStateCache::ColorMask(bool alpha)
{
    if (alphaMask_ != int8_t(alpha)) {
        alphaMask_ = int8_t(alpha);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::StencilFunc(uint32_t func, int32_t ref, uint32_t mask)
{
    // GL takes the three values in one call, so a change in one sends them all.
    if (stencilFunc_ != func || stencilRef_ != ref || stencilMask_ != mask) {
        stencilFunc_ = func;
        stencilRef_ = ref;
        stencilMask_ = mask;
        glStencilFunc(func, ref, mask);
    }
}

void GlStateCache::StencilOp(uint32_t fail, uint32_t zfail, uint32_t pass)
{
    if (stencilOps_[0] != fail || stencilOps_[1] != zfail || stencilOps_[2] != pass) {
        stencilOps_[0] = fail;
        stencilOps_[1] = zfail;
        stencilOps_[2] = pass;
        glStencilOp(fail, zfail, pass);
    }
}

void GlStateCache::StencilMask(uint32_t mask)
{
    // Compared as 64 bits so that the full mask 0xFFFFFFFF, which is 4294967295 here, differs from
    // the -1 that stands for not known.
    if (stencilWriteMask_ != int64_t(mask)) {
        stencilWriteMask_ = mask;
        glStencilMask(mask);
    }
}

void GlStateCache::FrontFace(uint32_t mode)
{
    if (frontFace_ != mode)
        glFrontFace(frontFace_ = mode);
}

void GlStateCache::CullFace(uint32_t mode)
{
    if (cullFace_ != mode)
        glCullFace(cullFace_ = mode);
}

void GlStateCache::Viewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (viewport_[0] != x || viewport_[1] != y || viewport_[2] != w || viewport_[3] != h) {
        viewport_[0] = x;
        viewport_[1] = y;
        viewport_[2] = w;
        viewport_[3] = h;
        glViewport(x, y, w, h);
    }
}

void GlStateCache::DepthRange(float zNear, float zFar)
{
    if (depthRange_[0] != zNear || depthRange_[1] != zFar) {
        depthRange_[0] = zNear;
        depthRange_[1] = zFar;
        glDepthRange(zNear, zFar);
    }
}

void GlStateCache::UseProgram(uint32_t program)
{
    // Program 0 is a valid argument, so not known has to be -1 in the wider type.
    if (program_ != int64_t(program)) {
        program_ = program;
        glUseProgram(program);
    }
}

// The unit indexes textures_ unchecked and must be below kUnits.
void GlStateCache::BindTexture(int unit, uint32_t texture)
{
    // Slot values are texture + 1, so that 0 means "not known".
    if (textures_[unit] == int64_t(texture) + 1)
        return;
    if (activeUnit_ != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        activeUnit_ = unit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    textures_[unit] = int64_t(texture) + 1;
}

void GlStateCache::SamplerParams(
    uint32_t sampler, int unit, int32_t wrapS, int32_t wrapT, int32_t minFilter, int32_t magFilter)
{
    // Remembered by unit, not by sampler name, so a unit has to keep the same sampler object for a
    // skipped call to be right. The initial zeros match no valid wrap mode or filter.
    auto& p = samplers_[unit];
    if (p[0] == wrapS && p[1] == wrapT && p[2] == minFilter && p[3] == magFilter)
        return;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapS);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapT);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
    p = { wrapS, wrapT, minFilter, magFilter };
}

void GlStateCache::AttribArrays(uint32_t mask)
{
    // When nothing is known, the complement of the mask makes every bit differ, so all 16 arrays
    // are set one way or the other. Otherwise only differences count: known 0111 and mask 0011
    // give 0100, and just array 2 is disabled. GL keeps these switches in the bound vertex array
    // object, so the memory is valid for one such object.
    uint32_t known = attribMask_ < 0 ? ~mask : uint32_t(attribMask_);
    uint32_t changed = known ^ mask;
    for (int i = 0; i < 16; ++i) {
        if (!((changed >> i) & 1))
            continue;
        if ((mask >> i) & 1)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    attribMask_ = mask;
}

} // namespace gpu
