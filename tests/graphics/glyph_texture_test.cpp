/*
 * Checks glyph textures at two levels: CreateGlyphTexture alone, compared pixel by pixel with what
 * the platform rasterizer gives for the same character, and cTextureManager::CreateGlyph, which
 * also fills a handle and the texture slot of the same number. Input that cannot be drawn must
 * leave both levels as they were. The last test overwrites the caller's face string and changes
 * the resolution, after which the glyph must still look the same.
 */
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"
#include "platform/text/glyph_rasterizer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kFace = "ＭＳ ゴシック";

class GlyphTextureTest : public graphicstest::GraphicsFixture {
protected:
    void SetUp() override
    {
        Start({});
        manager = std::make_unique<cTextureManager>();
    }
    void TearDown() override
    {
        // The slots go before the manager: a glyph slot's name points at the name in the manager's
        // handle, so the other order would leave slots with names in freed memory.
        Stop();
        manager.reset();
    }

    std::unique_ptr<cTextureManager> manager;
};

// The alpha for each coverage from 0 to 16, rounded down: 1 gives 15, 8 gives 127 and 16 gives
// 255.
std::set<uint32_t> AlphaLevels()
{
    std::set<uint32_t> levels;
    for (uint32_t level = 0; level <= 16; ++level)
        levels.insert(level * 255 / 16);
    return levels;
}

TEST_F(GlyphTextureTest, KanjiAndKanaComeOutWhiteInSeventeenLevelsAtTheCellSize)
{
    struct Case {
        const char* character;
        int height;
    };
    const std::set<uint32_t> levels = AlphaLevels();
    plat::GlyphRasterizer rasterizer;
    for (const Case& c : { Case { "漢", 19 }, Case { "漢", 25 }, Case { "あ", 19 }, Case { "ク", 25 } }) {
        SCOPED_TRACE(std::to_string(c.height));
        plat::GlyphImage image;
        ASSERT_TRUE(rasterizer.Render(c.character, c.height, kFace, &image));
        gpu::Texture* texture = nullptr;
        ASSERT_TRUE(CreateGlyphTexture(gm().device, &texture, c.character, c.height, kFace));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), static_cast<uint32_t>(image.metrics.cellHeight));
        EXPECT_EQ(texture->height(), static_cast<uint32_t>(image.metrics.cellHeight));

        const std::vector<uint32_t>& pixels = texture->pixels();
        int inked = 0;
        for (uint32_t p : pixels) {
            const uint32_t alpha = p >> 24;
            EXPECT_TRUE(levels.count(alpha)) << std::hex << p;
            if (alpha != 0) {
                EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << std::hex << p;
                ++inked;
            }
        }
        // A blank image would pass the loop above, since alpha 0 is one of the levels, so some ink
        // and an opaque pixel are asked for too.
        EXPECT_GT(inked, c.height);
        EXPECT_TRUE(
            std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 == 255; }) > 0);
        EXPECT_EQ(pixels, image.pixels);
        // No handle or slot owns this texture, so its reference is given back here.
        texture->Release();
    }
}

TEST_F(GlyphTextureTest, WhatCannotBeDrawnGivesNoTexture)
{
    struct Case {
        const char* what;
        const char* character;
        int height;
    };
    for (const Case& c : { Case { "full-width space", "　", 25 }, Case { "lead byte alone", "\x88", 25 },
             Case { "height 0", "漢", 0 } }) {
        SCOPED_TRACE(c.what);
        // Neither null nor a texture, so that an output left alone can be told from one set to
        // null. It is compared but not dereferenced.
        gpu::Texture* texture = reinterpret_cast<gpu::Texture*>(this);
        EXPECT_FALSE(CreateGlyphTexture(gm().device, &texture, c.character, c.height, kFace));
        EXPECT_EQ(texture, reinterpret_cast<gpu::Texture*>(this));
        EXPECT_EQ(manager->CreateGlyph(gm().device, c.character, c.height, kFace, 5), nullptr);
        // The next case uses number 5 again, so a failure has to leave both the handle and the
        // slot free.
        EXPECT_EQ(manager->handles[5].slot, -1);
        EXPECT_EQ(gm().textureSlots[5].name, nullptr);
    }
}

TEST_F(GlyphTextureTest, AGlyphIsRegisteredUnderItsCharacter)
{
    const int index = manager->FindFreeHandle();
    TextureHandle* glyph = manager->CreateGlyph(gm().device, "あ", 19, kFace, index);
    ASSERT_EQ(glyph, &manager->handles[index]);
    EXPECT_STREQ(glyph->name, "あ");
    EXPECT_EQ(glyph->slot, index);
    EXPECT_EQ(glyph->width, 19);
    EXPECT_EQ(glyph->height, 19);
    EXPECT_EQ(manager->Find("あ"), glyph);

    const TextureSlot& slot = gm().textureSlots[index];
    // Compares pointers: the slot shares the handle's string and has no copy.
    EXPECT_EQ(slot.name, glyph->name);
    EXPECT_EQ(slot.glyphFlag, 1);
    EXPECT_EQ(slot.glyphHeight, 19);
    EXPECT_STREQ(slot.glyphFace, kFace);
    EXPECT_EQ(GetHandleTexture(glyph), slot.texture);

    // A taken handle, or a handle outside the list, gets nothing.
    EXPECT_EQ(manager->CreateGlyph(gm().device, "い", 19, kFace, index), nullptr);
    EXPECT_EQ(manager->CreateGlyph(gm().device, "い", 19, kFace, -1), nullptr);
    EXPECT_EQ(manager->CreateGlyph(gm().device, "い", 19, kFace, kTextureHandleCount), nullptr);
    EXPECT_STREQ(glyph->name, "あ");
}

TEST_F(GlyphTextureTest, TheFaceIsKeptByTheManager)
{
    const char* const mincho = "ＭＳ 明朝";
    std::string face = mincho;
    TextureHandle* glyph = manager->CreateGlyph(gm().device, "漢", 25, face.c_str(), 1);
    ASSERT_NE(glyph, nullptr);
    const std::vector<uint32_t> before = GetHandleTexture(glyph)->pixels();
    // The length stays the same, so the buffer passed above is overwritten in place and a slot
    // still pointing into it would read x's.
    face.assign(face.size(), 'x');
    ASSERT_EQ(gm().ChangeResolution(800, 450, 1), 1);
    ASSERT_NE(GetHandleTexture(glyph), nullptr);
    EXPECT_EQ(GetHandleTexture(glyph)->pixels(), before);
    EXPECT_STREQ(gm().textureSlots[1].glyphFace, mincho);
}

} // namespace
