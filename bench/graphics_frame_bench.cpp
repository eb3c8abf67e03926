/*
 * The same scene is timed on the recording backend and on GL. Scene's constructor does all the
 * set-up, filling the global graphics manager's sprite slots and creating squares that register
 * themselves in the global ordering table. Frame then only renders, so the set-up is no part of
 * it. Because both stores are global, two Scenes alive together would write to the same sprite
 * slots.
 */
#include "bench_device.h"
#include "graphics/ordering_table.h"
#include "graphics/sprite_ops.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// One frame of 1,024 textured sprites and 200 registered 3D objects.

namespace {

constexpr int kSprites = 1024;
constexpr int kObjects = 200;

// A small untextured square of the 3D scene.
class Square : public cOt, public cBase {
public:
    explicit Square(float x)
        : x(x)
    {
        GetOrderingTable().Register(this, registration, flags);
        drawListKind = 2;
        cameraDistance = x;
    }
    // The table was given a pointer to this object, so the entry has to go before the memory does.
    ~Square() override { GetOrderingTable().Remove(this); }
    void Draw() override
    {
        // The members must stay in this order, position and then colour, to match the FVF set
        // below.
        struct V {
            float x, y, z;
            uint32_t c;
        } v[4] = { { x - 5, 5, 0, 0xFF4080FF }, { x + 5, 5, 0, 0xFF4080FF }, { x - 5, -5, 0, 0xFF4080FF },
            { x + 5, -5, 0, 0xFF4080FF } };
        gpu::Device* d = g_graphicsManager.device;
        d->SetFVF(gpu::kFvfXyz | gpu::kFvfDiffuse);
        d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, v, sizeof(V));
    }
    float x;
    cOt* registration = nullptr;
};

// 1,024 sprites of one 32 x 32 texture made in memory, over the squares.
class Scene {
public:
    explicit Scene(bool gl)
        : device_(gl)
    {
        if (!device_.ok() || !GetShaderEffects().Find("effect/basic.fx")->effect)
            return;
        device_.LookAt({ 0, 0, -600 }, { 0, 0, 0 });
        cGraphicsManager& gm = g_graphicsManager;
        gm.matrix2D = dx::MatrixTranslation(-640, -360, 0);
        static const char name[] = "bench";
        TextureSlot& slot = gm.textureSlots[1];
        slot.name = name;
        gm.device->CreateTexture(32, 32, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &slot.texture);
        for (int i = 0; i < kSprites; ++i) {
            CreateSpriteQuad(i, 0, 0, 32, 32, 1);
            // 7919 and 8000 share no factor, so the 1,024 priorities are all different and out of
            // creation order: sprite 1 gets 7919, sprite 2 gets 7838.
            gm.spriteSlots[i].priority = (i * 7919) % 8000;
            gm.spriteSlots[i].blendMode = kBlendAlpha;
            gm.BuildSpriteStateBlock(i);
            // The moduli keep each 32-pixel sprite inside 1280 x 720: the left edge is at most
            // 1247, the top at most 687.
            SetSpritePosition(i, float((i * 37) % 1248), float((i * 53) % 688));
        }
        for (int i = 0; i < kObjects; ++i)
            squares_.push_back(std::make_unique<Square>(float(i * 6 - 600)));
        ok_ = true;
    }
    bool ok() const { return ok_; }
    void Frame() { device_.RenderFrame(); }

private:
    BenchDevice device_;
    // Declared after device_ so that it is destroyed first: the squares leave the ordering table
    // while the device still exists.
    std::vector<std::unique_ptr<Square>> squares_;
    bool ok_ = false;
};

void RecordingFrame(benchmark::State& state)
{
    MeasureFrames<Scene>(state, false, "no graphics device");
}
void GlFrame(benchmark::State& state)
{
    MeasureFrames<Scene>(state, true, "no graphics device");
}

} // namespace

BENCHMARK(RecordingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
