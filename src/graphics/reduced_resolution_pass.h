#pragma once

#include "platform/gpu/device.h"

#include <cstdint>
#include <vector>

namespace dx {
class Effect;
}

// The part of a target a composite must cover, in square cells of kCell pixels.
class cScreenCover {
public:
    static constexpr int32_t kCell = 32;

    cScreenCover(uint32_t width, uint32_t height);
    // Marks the cells a rectangle of pixels touches (right and bottom excluded); the part
    // outside the target is left out.
    void Mark(float left, float top, float right, float bottom);
    // The marked cells as rectangles of pixels, one a run of cells along a row, within the
    // target.
    std::vector<gpu::Rect> Rects() const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_, height_, columns_, rows_;
    std::vector<uint8_t> cells_;
};

// Draws additive work at a quarter of the width and height of the current target, a
// sixteenth of its pixels, and adds the result onto the target magnified with bilinear
// filtering. Small pixel j samples the picture at full-size pixel 4j, so the two line up
// exactly; the sum is what drawing onto the target adds, smoothed over four pixels. Meant for
// soft, additive sprites that nothing hides (the target's depth buffer is not used).
class cReducedResolutionPass {
public:
    static constexpr uint32_t kScale = 4; // full-size pixels to a small one, each way

    cReducedResolutionPass() = default;
    ~cReducedResolutionPass();
    cReducedResolutionPass(const cReducedResolutionPass&) = delete;
    cReducedResolutionPass& operator=(const cReducedResolutionPass&) = delete;

    // The size of the target the device draws into, when the pass can draw for it: the
    // viewport covers it whole and both sides are multiples of kScale. False otherwise.
    static bool TargetSize(gpu::Device* device, uint32_t* width, uint32_t* height);
    // Saves the device's target, depth-stencil surface and viewport and draws from here into
    // the small target, cleared to zero, with the depth test off. False, changing nothing,
    // when TargetSize is false or the small target or the composite's effect cannot be made.
    bool Begin(gpu::Device* device);
    // Back to the saved target; adds the small target onto it within `rects` (pixels of
    // the saved target, right and bottom excluded), through "effect/composite.fx".
    void End(const std::vector<gpu::Rect>& rects);
    // Lets the small target go (device loss, shutdown); the next Begin makes it again.
    void Release();

private:
    bool MakeTarget(uint32_t width, uint32_t height);
    void Composite(const std::vector<gpu::Rect>& rects);
    void RestoreTargets();

    gpu::Device* device_ = nullptr; // between Begin and End
    dx::Effect* composite_ = nullptr; // "effect/composite.fx", found by Begin
    gpu::Device* targetDevice_ = nullptr; // the device the small target belongs to
    gpu::Texture* texture_ = nullptr;
    gpu::Surface* surface_ = nullptr;
    uint32_t width_ = 0, height_ = 0; // of the full-size target
    gpu::Surface* savedTarget_ = nullptr;
    gpu::Surface* savedDepth_ = nullptr;
    gpu::Viewport savedViewport_;
    uint32_t savedZEnable_ = 0;
};
