#include "../graphics/fake_clock.h"
#include "../scenes/title_fixture.h"
#include "app/frame_loop.h"
#include "core/task.h"
#include "gl_task_fixture.h"
#include "graphics/texture_manager.h"
#include "platform/gpu/gl_backend.h"
#include "platform/input/key_codes.h"
#include "platform/os/crt_random.h"
#include "scenes/scene_tasks.h"
#include "scenes/title_scene.h"
#include "ui/fade_overlay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using namespace gltest;

struct Rgb {
    int r, g, b;
};

Rgb RgbOf(uint32_t argb)
{
    return { int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF) };
}

// The title's images: solid, opaque, each of its own colour, so that the screen can be
// worked out from the layers alone.
std::vector<Member> TitleImages()
{
    using graphicstest::SolidPng;
    std::vector<Member> images = scenetest::TitleMenuImages();
    images.insert(images.end(),
        { { "sys/titlebg.png", SolidPng(1280, 720, 0xFF203050) },
            { "sys/titlemask.png", SolidPng(1280, 360, 0xFFFFFFFF) },
            { "sys/spark.bmp", SolidPng(16, 16, 0xFFFFFFFF) },
            { "sys/smoke.bmp", SolidPng(16, 16, 0xFFFFFFFF) },
            { "effect/composite.fx", graphicstest::EffectFile("composite.fx") } });
    return images;
}

// A picture of the screen built on the CPU: rectangles of a colour blended in by an alpha.
class ExpectedScreen {
public:
    ExpectedScreen()
        : px_(1280 * 720, Rgb { 0, 0, 0 })
        , edge_(1280 * 720, false)
    {
    }

    void Blend(float x0, float y0, int w, int h, Rgb c, int alpha)
    {
        const float a = alpha / 255.0f;
        MarkEdges(int(x0), int(y0), w, h);
        for (int y = std::max(0, int(y0)); y < std::min(720, int(y0) + h); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(1280, int(x0) + w); ++x) {
                Rgb& d = px_[size_t(y) * 1280 + x];
                d = { int(c.r * a + d.r * (1 - a) + 0.5f), int(c.g * a + d.g * (1 - a) + 0.5f),
                    int(c.b * a + d.b * (1 - a) + 0.5f) };
            }
    }

    // A sprite of a solid texture modulated by the object's colour and alpha.
    void Sprite(const cObj2D& o, Rgb texture)
    {
        const Rgb tint = RgbOf(o.color);
        const float x = o.position[0] + o.offset[0];
        const float y = o.position[1] + o.offset[1];
        Blend(x, y, int(o.size[0]), int(o.size[1]),
            { texture.r * tint.r / 255, texture.g * tint.g / 255, texture.b * tint.b / 255 }, o.alphaByte);
    }

    Rgb At(int x, int y) const { return px_[size_t(y) * 1280 + x]; }
    // Pixels next to a rectangle's edge, where rasterising may take either side.
    bool OnEdge(int x, int y) const { return edge_[size_t(y) * 1280 + x]; }

private:
    void MarkEdges(int x0, int y0, int w, int h)
    {
        for (int y = std::max(0, y0 - 1); y <= std::min(719, y0 + h); ++y)
            for (int x = std::max(0, x0 - 1); x <= std::min(1279, x0 + w); ++x)
                if (x <= x0 || x >= x0 + w - 1 || y <= y0 || y >= y0 + h - 1)
                    edge_[size_t(y) * 1280 + x] = true;
    }

    std::vector<Rgb> px_;
    std::vector<bool> edge_;
};

class GlTitle : public GlTaskScene {
protected:
    void SetUp() override
    {
        Open({});
        ReplaceArchive(TitleImages());
        StartTasks();
        CreateTask(0, TitleTask);
    }

    static cTitleScene* Title() { return static_cast<cTitleScene*>(GetTaskScene(&GetTaskPool()->slots[0])); }

    // What the 2D layers of the title should show, in their draw order.
    ExpectedScreen Expected() const
    {
        const cTitleScene* title = Title();
        ExpectedScreen e;
        e.Sprite(title->background, { 0x20, 0x30, 0x50 });
        e.Sprite(title->mask, { 0xFF, 0xFF, 0xFF });
        const Rgb layerColours[] = { { 0xFF, 0xFF, 0 }, { 0xFF, 0, 0xFF }, { 0xFF, 0xFF, 0xFF },
            { 0xFF, 0xFF, 0xFF }, { 0xFF, 0xFF, 0xFF }, { 0, 0xFF, 0xFF }, { 0xFF, 0, 0 } };
        for (int i = 0; i < kTitleLayerCount; ++i)
            if (title->layers[i].shown)
                e.Sprite(title->layers[i], layerColours[i]);
        return e;
    }

    // Pixels off the expected screen by more than the tolerance in a channel, away from the
    // rectangles' edges.
    int Mismatches(const std::vector<uint32_t>& px, const ExpectedScreen& e, int tolerance = 4) const
    {
        int n = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const Rgb got = RgbOf(At(px, x, y));
                const Rgb want = e.At(x, y);
                if (!e.OnEdge(x, y)
                    && (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance
                        || std::abs(got.b - want.b) > tolerance))
                    ++n;
            }
        return n;
    }
};

TEST_F(GlTitle, EntriesAndCursorsOverTheTintedBackgroundAndTheSparklesOverTime)
{
    graphicstest::FakeClock clock(5000);
    // To the entries: Z on the prompt once the menu runs, then the slide and the cursors.
    for (int f = 0; f < 40; ++f)
        Step();
    Step({ plat::input::kKeyZ });
    for (int f = 0; f < 70 && Title()->menuState != 3; ++f)
        Step();
    ASSERT_EQ(Title()->menuState, 3);
    for (int f = 0; f < 7; ++f)
        Step(); // the cursor's and the mask's pulses part way

    // No time has passed for the particles: none is born yet, and the 2D layers show alone.
    const ExpectedScreen still = Expected();
    const auto first = Frame();
    EXPECT_LT(Mismatches(first, still), 100);
    EXPECT_TRUE(Near(At(first, 540 + 10, 520 + 10), 0xFF00FF00, 4)) << "the selected entry in green";
    EXPECT_TRUE(Near(At(first, 520 + 10, 460 + 10), 0xFF808080, 4)) << "the others in grey";
    EXPECT_TRUE(Near(At(first, 470 + 5, 520 + 5), 0xFFFF0000, 4)) << "cursor B beside the entry";
    EXPECT_TRUE(Near(At(first, 320 + 5, 50 + 5), 0xFFFFFF00, 4)) << "the logo";

    // Two seconds on, the emitters' points light up the screen above the 2D layers below them.
    clock.Advance(2000);
    const auto later = Frame();
    int brighter = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const Rgb got = RgbOf(At(later, x, y));
            const Rgb want = still.At(x, y);
            brighter += got.g > want.g + 24 ? 1 : 0;
        }
    EXPECT_GT(brighter, 2000);
}

// The title's images with detail in them: a background whose every texel differs from its
// neighbours, a mask of rising alpha and soft round particles.
std::vector<Member> DetailedTitleImages()
{
    using graphicstest::Png;
    std::vector<Member> images = scenetest::TitleMenuImages();
    const auto glow = [](int x, int y) {
        const float r = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
        const uint32_t v = r < 1.0f ? uint32_t((1.0f - r) * (1.0f - r) * 255.0f) : 0u;
        return 0xFF000000u | v << 16 | v << 8 | v;
    };
    images.insert(images.end(),
        { { "sys/titlebg.png",
              Png(1280, 720,
                  [](int x, int y) {
                      return 0xFF000000u | uint32_t(x * 255 / 1279) << 16 | uint32_t(y * 255 / 719) << 8
                          | uint32_t((x ^ y) & 0xFF);
                  }) },
            { "sys/titlemask.png",
                Png(1280, 540, [](int, int y) { return uint32_t(y * 200 / 539) << 24 | 0xFFFFFFu; }) },
            { "sys/spark.bmp", Png(64, 64, glow) }, { "sys/smoke.bmp", Png(64, 64, glow) },
            { "effect/composite.fx", graphicstest::EffectFile("composite.fx") } });
    return images;
}

// The device's shortcuts (programs without the alpha test, the kept opening of the frame,
// the capture copied when read) give the picture that drawing every command plainly gives:
// the title's frame at a fixed time and seed, on the back buffer and in the capture.
TEST_F(GlTitle, TheFrameIsTheSameWithTheDeviceShortcuts)
{
    ReplaceArchive(DetailedTitleImages());
    static const char capture[] = "__scrCap";
    constexpr int kCaptureSlot = 1000;
    ASSERT_EQ(gm().CreateCaptureTarget(kCaptureSlot, capture), kCaptureSlot);
    graphicstest::FakeClock clock(5000);
    for (int f = 0; f < 40; ++f)
        Step();
    clock.Advance(2500); // the emitters' points are born and on their way
    auto* gl = dynamic_cast<gpu::GlBackend*>(&gm().device->backend());
    ASSERT_NE(gl, nullptr);
    struct Picture {
        std::vector<uint32_t> screen, capture;
    };
    const auto draw = [&] {
        gm().SaveRenderTargets();
        Picture p;
        p.screen = Frame();
        p.capture = Read(gm().textureSlots[kCaptureSlot].surface);
        return p;
    };
    gl->SetPlainDrawing(true);
    const Picture plain = draw();
    gl->SetPlainDrawing(false);
    // The first frame draws its opening, the second keeps it, the third starts from it.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const Picture shortcut = draw();
        for (const auto& [a, b] : { std::pair { &plain.screen, &shortcut.screen },
                 std::pair { &plain.capture, &shortcut.capture } }) {
            ASSERT_EQ(a->size(), b->size());
            int off = 0;
            for (size_t i = 0; i < a->size(); ++i)
                off += Near((*a)[i], (*b)[i], 1) ? 0 : 1;
            EXPECT_EQ(off, 0);
        }
    }
    // The particles are in the picture: the smoke's centre is brighter than the backdrop.
    const Rgb centre = RgbOf(plain.screen[size_t(330) * 1280 + 640]);
    EXPECT_GT(centre.g, 0x90);
}

} // namespace
