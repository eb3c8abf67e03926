#pragma once

#include "graphics/ordering_table.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <vector>

inline constexpr int kLocusQuads = 100;
inline constexpr uint32_t kLocusColour = 0xFF1F96FFu;

// One quad of a trail: corners 0 and 1 are the older edge (ends a and b), 2 and 3 the newer.
struct LocusPoint {
    struct Corner {
        float x = 0, y = 0, z = 0, w = 1.0f, spare = 0;
    };
    Corner corners[4];
    float alpha = 1.0f;
};

// The glowing band a sword leaves: a ring of up to 100 quads, each spanning the blade's
// edge of one frame and of the frame before. The newest edge is smoothed through the last
// three, and every quad fades a little each time it is drawn.
class cLocus : public cOt, public cBase {
public:
    struct Edge {
        dx::Vec4 a;
        dx::Vec4 b;
    };

    cLocus();
    ~cLocus() override;
    cLocus(const cLocus&) = delete;
    cLocus& operator=(const cLocus&) = delete;

    // Forgets the device, texture and declaration (releasing nothing) and starts an empty
    // ring. The quads' own buffer stays until Init makes a new one or the trail goes.
    void Reset();
    // Registers the trail (drawn in list 2) with its texture, declaration and buffer.
    // kFail when already registered or without a device.
    gpu::Result Init(gpu::Device* initDevice);
    // Adds this frame's edge: the blade's two ends in world space.
    void Update(const dx::Vec4& a, const dx::Vec4& b);
    void Draw() override { DrawIfVisible(); }
    void DrawIfVisible();
    // kFail when not registered.
    gpu::Result Draw(gpu::Device* drawDevice);

    gpu::Device* device = nullptr;
    cOt* registration = nullptr;
    int32_t count = 0;
    int32_t cursor = -1;
    int32_t previous = 0;
    int32_t cornerCursor = 0;
    float startAlpha = 0.8f;
    float fadeStep = 0.05f;
    uint32_t colour = 0;
    TextureHandle* texture = nullptr;
    gpu::VertexDeclaration* declaration = nullptr;
    std::vector<Edge> history;
    LocusPoint quads[kLocusQuads];

private:
    // The newest edge of the history smoothed by the Hermite curve through the three kept.
    Edge SmoothedEdge() const;
    // Fills the buffer with the quads still visible, fading each; their slots in order.
    std::vector<int> FillVisibleQuads();

    gpu::Buffer* vertices_ = nullptr;
};
