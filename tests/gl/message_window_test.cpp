#include "content/glyph_table.h"
#include "gl_scene_fixture.h"
#include "graphics/texture_manager.h"
#include "platform/d3dx/image_decode.h"
#include "ui/message_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gltest;

constexpr uint32_t kWindowColor = 0xFF203060u;
constexpr uint32_t kPlateColor = 0xFF604020u;
constexpr int kGlyph = 25;

// The bytes of a file the build generated.
std::vector<unsigned char> GeneratedFile(const std::string& name)
{
    std::ifstream in(std::string(VALNERIA_BUILD_DIR) + "/gen/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

float Channel(uint32_t argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFF);
}

// The window colour with white of that coverage blended over it.
uint32_t Over(float alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift : { 0, 8, 16 })
        out |= static_cast<uint32_t>(
                   std::lround(255.0f * alpha + Channel(kWindowColor, shift) * (1.0f - alpha)))
            << shift;
    return out;
}

// Where camera 0 puts a virtual-screen coordinate on the 1280 x 720 back buffer.
float ScreenX(float x)
{
    return 640.0f + (x - 640.0f) * 0.0015635f * 640.0f;
}

float ScreenY(float y)
{
    return 360.0f + (y - 360.0f) * 0.002778778f * 360.0f;
}

class GlMessageWindow : public GlScene {
protected:
    void SetUp() override
    {
        Open({});
        std::vector<Member> members = graphicstest::StartupEffects();
        members.push_back({ "font/font25.png", GeneratedFile("font/font25.png") });
        members.push_back({ "sys/MessageWindow.png", graphicstest::SolidPng(800, 200, kWindowColor) });
        members.push_back({ "sys/NameWindow.png", graphicstest::SolidPng(260, 34, kPlateColor) });
        folder->write("data/Data1.dat", graphicstest::ArchiveBytes(members));
        GetTextureManager().ResetHandles();
        GetSystemContext().graphics = &gm();
        GetSystemContext().screenWidth = 1280;
        GetSystemContext().screenHeight = 720;
        const std::vector<unsigned char> atlasBytes = GeneratedFile("font/font25.png");
        ASSERT_TRUE(dx::DecodeImage(atlasBytes.data(), atlasBytes.size(), &atlas));
    }
    void TearDown() override
    {
        window.reset();
        GetSystemContext().graphics = nullptr;
        GlScene::TearDown();
        GetTextureManager().ResetHandles();
    }

    // The atlas's alpha at a texel coordinate, filtered linearly as the sprites sample it.
    float SampleAlpha(float sx, float sy) const
    {
        const int x0 = static_cast<int>(std::floor(sx));
        const int y0 = static_cast<int>(std::floor(sy));
        const float fx = sx - x0;
        const float fy = sy - y0;
        auto alpha = [&](int x, int y) {
            x = std::clamp(x, 0, atlas.width - 1);
            y = std::clamp(y, 0, atlas.height - 1);
            return Channel(atlas.pixels[size_t(y) * atlas.width + x], 24) / 255.0f;
        };
        return (alpha(x0, y0) * (1 - fx) + alpha(x0 + 1, y0) * fx) * (1 - fy)
            + (alpha(x0, y0 + 1) * (1 - fx) + alpha(x0 + 1, y0 + 1) * fx) * fy;
    }

    // How far the screen around the glyph of `character` placed at (x, y) is from the atlas
    // cell drawn there over the window: the sum of channel differences relative to the ink
    // of the expected glyph (0 a perfect match; 1 for an empty cell).
    float GlyphError(const std::vector<uint32_t>& px, int x, int y, const char* character) const
    {
        const GlyphEntry& entry = kGlyphTable[std::max(0, FindGlyphRow(character))];
        const float left = ScreenX(static_cast<float>(x));
        const float right = ScreenX(static_cast<float>(x + kGlyph));
        const float top = ScreenY(static_cast<float>(y));
        const float bottom = ScreenY(static_cast<float>(y + kGlyph));
        float difference = 0.0f;
        float ink = 0.0f;
        for (int j = static_cast<int>(top) - 1; j <= static_cast<int>(bottom) + 1; ++j)
            for (int i = static_cast<int>(left) - 1; i <= static_cast<int>(right) + 1; ++i) {
                // Pixel centres lie on whole coordinates, the device convention the 2D layout keeps.
                const float cx = static_cast<float>(i);
                const float cy = static_cast<float>(j);
                float alpha = 0.0f;
                if (cx >= left && cx < right && cy >= top && cy < bottom)
                    alpha = SampleAlpha(entry.column * kGlyph + (cx - left) * kGlyph / (right - left) - 0.5f,
                        entry.row * kGlyph + (cy - top) * kGlyph / (bottom - top) - 0.5f);
                const uint32_t want = Over(alpha);
                const uint32_t got = px[size_t(j) * width + i];
                for (int shift : { 0, 8, 16 }) {
                    difference += std::abs(Channel(got, shift) - Channel(want, shift));
                    ink += std::abs(Channel(want, shift) - Channel(kWindowColor, shift));
                }
            }
        return difference / ink;
    }

    dx::Image atlas;
    std::unique_ptr<cMessageWindow> window;
};

TEST_F(GlMessageWindow, JapaneseTextStandsOnTheWindowGlyphByGlyph)
{
    window = std::make_unique<cMessageWindow>();
    window->Open();
    window->SlideIn();
    for (int i = 0; i < 17; ++i)
        window->Update();
    ASSERT_EQ(window->state, cMessageWindow::kIdle);
    const std::vector<std::string> lines = { "こんにちは、世界", "ヴァルネリア６" };
    window->text.SetText(
        (lines[0] + "\n" + lines[1]).c_str(), 50.0f, 460.0f, 4010, kGlyph, 0, 0xFFFFFFFFu, 0, 0);
    window->text.lineGap = 6;
    window->text.columnGap = 0;
    window->text.Layout();
    const std::vector<uint32_t> px = Frame();

    EXPECT_TRUE(Near(At(px, 1000, 690), kWindowColor)) << "the window image";
    EXPECT_TRUE(Near(At(px, 480, 510), kPlateColor)) << "the name plate over it";
    EXPECT_TRUE(Near(At(px, 100, 100), 0xFF000000u)) << "nothing elsewhere";

    // Cells start at the window's origin (240, 100) plus the text's (50, 460), 25 pixels apart
    // and 31 pixels a line.
    int checked = 0;
    for (size_t line = 0; line < lines.size(); ++line) {
        const std::string& text = lines[line];
        for (size_t b = 0, column = 0; b < text.size(); b += 2, ++column) {
            const std::string character = text.substr(b, 2);
            SCOPED_TRACE(line * 100 + column);
            const int x = 290 + kGlyph * static_cast<int>(column);
            const int y = 560 + (kGlyph + 6) * static_cast<int>(line);
            EXPECT_LT(GlyphError(px, x, y, character.c_str()), 0.25f);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 15);

    // Another character, or none, in a cell would not match.
    EXPECT_GT(GlyphError(px, 290, 560, "ん"), 0.6f);
    EXPECT_GT(GlyphError(px, 290 + kGlyph * 9, 560, "こ"), 0.9f);
}

} // namespace
