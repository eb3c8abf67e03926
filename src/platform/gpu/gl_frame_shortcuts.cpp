/*
 * Puts off back buffer work so that it can be made cheaper or dropped. A clear waits in opening_
 * until the first draw comes, and when that pair repeats from frame to frame, a stored picture of
 * the result stands in for both. A copy waits in pendingCopy_ until its texture is needed; writes
 * to its source or destination must pass BeforeTargetWrite first, or it would deliver the wrong
 * pixels.
 */
#include "platform/gpu/gl_backend.h"

#include <epoxy/gl.h>
#include <utility>

// The two shortcuts the backend takes over whole frames: the kept opening of the frame and
// the capture copy made when the capture is read (docs/graphics.md, the software rasteriser).

namespace gpu {

// Does the waiting clear by itself. With the signature forgotten, an opening has to be drawn twice
// again before a kept picture can replace it.
void GlBackend::FlushOpening()
{
    if (!opening_.clearWaiting)
        return;
    opening_.clearWaiting = false;
    // Whatever follows the clear, the opening is not the last one's.
    opening_.lastSignature.clear();
    opening_.kept = false;
    const Target back { backFramebuffer_, width_, height_, false };
    ClearTarget(back, { 0, 0, width_, height_ }, opening_.clear);
}

// Returns true when the back buffer already shows both clear and draw, and false when only the
// clear is done. Over three equal frames the first records the signature, the second sets
// keepAfterDraw, and the third, once KeepOpening has run, is a blit.
bool GlBackend::OpenFromKept(const DrawCall& call)
{
    Opening& o = opening_;
    o.clearWaiting = false;
    const bool signed_ = SignDraw(call, versions_, &o.signature);
    const bool again = signed_ && o.clear == o.lastClear && o.signature == o.lastSignature;
    const Target back { backFramebuffer_, width_, height_, false };
    if (again && o.kept) {
        Blit({ openingFramebuffer_, width_, height_, false }, back, GL_NEAREST);
        ClearValues rest = o.clear;
        // The kept framebuffer has only a colour texture attached, so the other parts of the clear
        // still have to be done.
        rest.flags &= ~kClearTarget;
        if (rest.flags)
            ClearTarget(back, { 0, 0, width_, height_ }, rest);
        return true;
    }
    ClearTarget(back, { 0, 0, width_, height_ }, o.clear);
    o.kept = false;
    o.keepAfterDraw = again;
    o.lastClear = o.clear;
    o.lastSignature.swap(o.signature);
    if (!signed_)
        o.lastSignature.clear();
    return false;
}

void GlBackend::KeepOpening()
{
    opening_.keepAfterDraw = false;
    if (!openingFramebuffer_) {
        glGenFramebuffers(1, &openingFramebuffer_);
        glGenTextures(1, &openingColor_);
    }
    AttachColour(openingFramebuffer_, openingColor_);
    Blit({ backFramebuffer_, width_, height_, false }, { openingFramebuffer_, width_, height_, false },
        GL_NEAREST);
    opening_.kept = true;
}

void GlBackend::ResolveCopyOf(uint32_t texture)
{
    if (texture && pendingCopy_.texture == texture)
        ResolveCopy();
}

void GlBackend::ResolveCopy()
{
    if (!pendingCopy_.texture)
        return;
    const PendingCopy copy = pendingCopy_;
    pendingCopy_ = {};
    StoreTarget(copy.texture, copy.to);
    Blit({ copy.inBackBuffer ? backFramebuffer_ : spareFramebuffer_, width_, height_, false }, copy.to,
        copy.filter);
}

void GlBackend::BeforeTargetWrite(bool wholeClear)
{
    // No texture means the back buffer, the copy's source. Otherwise only the copy's destination
    // matters: a late copy would overwrite the newer pixels there.
    if (!current_.texture)
        BeforeBackBufferWrite(wholeClear);
    else if (pendingCopy_.texture && pendingCopy_.to.framebuffer == current_.framebuffer)
        ResolveCopy();
}

void GlBackend::BeforeBackBufferWrite(bool wholeClear)
{
    if (!pendingCopy_.texture || !pendingCopy_.inBackBuffer)
        return;
    if (!spareFramebuffer_) {
        glGenFramebuffers(1, &spareFramebuffer_);
        glGenTextures(1, &spareColor_);
        SizeSpare();
    }
    pendingCopy_.inBackBuffer = false;
    if (!wholeClear) {
        Blit({ backFramebuffer_, width_, height_, false }, { spareFramebuffer_, width_, height_, false },
            GL_NEAREST);
        return;
    }
    // The old picture is about to be cleared away whole, so exchanging the two textures saves it
    // without copying a pixel. The framebuffer names stay, so both attachments must be set again.
    std::swap(backColor_, spareColor_);
    glBindFramebuffer(GL_FRAMEBUFFER, spareFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spareColor_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColor_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

void GlBackend::SizeSpare()
{
    if (spareFramebuffer_)
        AttachColour(spareFramebuffer_, spareColor_);
}

void GlBackend::AttachColour(uint32_t framebuffer, uint32_t texture)
{
    cache_.BindTexture(0, texture);
    SpecifyColour(width_, height_, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

} // namespace gpu
