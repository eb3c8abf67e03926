/*
 * Checks how a name from the archive becomes a handle, a slot in the graphics manager and a
 * texture, and how these are shared, copied, counted, rebuilt and freed. A handle stores the name
 * and its slot index, the slot points back at that name, and index 0 belongs to the capture
 * target. The fixture starts a device over an archive built from Members() before it creates the
 * manager. Some tests then replace the archive file, so that a second read would fail. Others
 * cover alpha made from a mask and the reading of raw members, models and the built-in label.
 */
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"
#include "platform/xfile_test_fixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using graphicstest::Bytes;
using graphicstest::Member;
using graphicstest::SolidPng;

const char* const kFace = "ＭＳ ゴシック";

int CountOf(const std::string& text, const std::string& word)
{
    // The search resumes one character after the last hit, so overlapping hits count: "aa" is
    // found twice in "aaa".
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

std::vector<Member> Members()
{
    // Sizes and colours differ, so width, height or the first pixel tells a test which image it
    // got. The broken image is present but does not decode, which separates that failure from a
    // missing name.
    return {
        { "sys/a.png", SolidPng(4, 2, 0xFF112233) },
        { "sys/b.png", SolidPng(3, 3, 0xFF445566) },
        { "sys/c.png", SolidPng(2, 2, 0xFF778899) },
        { "sys/d.png", SolidPng(4, 4, 0xFFAABBCC) },
        { "sys/mask.png", SolidPng(3, 2, 0xFF000000) },
        { "sys/broken.png", Bytes("not an image at all") },
        { "script/a.bin", Bytes("[SCRIPT  SYSTEM]&&ab") },
        { "model/two.x", Bytes(xfixture::HierarchyFile()) },
    };
}

class TextureManagerTest : public graphicstest::GraphicsFixture {
protected:
    void SetUp() override
    {
        Start(Members());
        // Built after Start, because the manager makes its capture texture on the device.
        manager = std::make_unique<cTextureManager>();
    }
    void TearDown() override
    {
        // The slots hold pointers to names stored inside the manager's handles, so the manager
        // outlives the shutdown of the graphics side.
        Stop();
        manager.reset();
    }

    // The log also holds creations made during start-up, so tests compare two readings and do not
    // rely on the number itself.
    int TextureCreations()
    {
        return static_cast<int>(std::count_if(log().events.begin(), log().events.end(),
            [](const gpu::RecordingBackend::Event& e) { return e.what == "CreateTexture"; }));
    }
    // A slot counts as taken while it has a name. The capture is included, so a fresh manager
    // gives 1.
    int TakenSlots() const
    {
        return static_cast<int>(std::count_if(std::begin(gm().textureSlots), std::end(gm().textureSlots),
            [](const TextureSlot& t) { return t.name != nullptr; }));
    }
    // Reaches the stored pixels without a lock. The handle needs a live texture, since
    // GetHandleTexture gives null for one without a slot.
    static std::vector<uint32_t>& Pixels(TextureHandle* h) { return GetHandleTexture(h)->pixelStore(); }

    std::unique_ptr<cTextureManager> manager;
};

TEST_F(TextureManagerTest, TheCaptureHoldsHandleAndSlotZero)
{
    TextureHandle& capture = manager->handles[0];
    EXPECT_STREQ(capture.name, "__scrCap");
    EXPECT_EQ(capture.slot, 0);
    EXPECT_EQ(capture.width, 800);
    EXPECT_EQ(capture.height, 600);
    // Compares addresses and not characters: the slot shares the name stored in the handle, so
    // that handle must stay where it is.
    EXPECT_EQ(gm().textureSlots[0].name, capture.name);
    EXPECT_EQ(gm().textureSlots[0].captureFlag, 1);
    EXPECT_NE(gm().textureSlots[0].surface, nullptr);
    // Index 0 is taken by the capture, so the search for a free handle ends at 1.
    EXPECT_EQ(manager->FindFreeHandle(), 1);
}

TEST_F(TextureManagerTest, LoadingANameTwiceGivesOneHandleAndOneRead)
{
    TextureHandle* first = manager->Load("sys/a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &manager->handles[1]);
    EXPECT_EQ(first->slot, 1);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->height, 2);
    EXPECT_EQ(gm().textureSlots[1].name, first->name);
    EXPECT_EQ(GetHandleTexture(first)->pixels()[0], 0xFF112233u);
    // Taken after the first load, so that the second can be shown to create no texture.
    const int created = TextureCreations();

    // The member is gone from the archive now: a second read would fail.
    folder->write("data/Data1.dat", graphicstest::ArchiveBytes(graphicstest::StartupEffects()));
    EXPECT_EQ(manager->Load("sys/a.png"), first);
    EXPECT_EQ(TextureCreations(), created);
    // Loading adds no user, not even the second time. The count is raised by AddTextureRef.
    EXPECT_EQ(gm().textureSlots[1].useCount, 0);

    EXPECT_EQ(manager->Find("sys/a.png"), first);
    // The lookup compares whole names with their case, so neither another spelling nor a leading
    // part matches.
    EXPECT_EQ(manager->Find("SYS/A.PNG"), nullptr);
    EXPECT_EQ(manager->Find("sys/a"), nullptr);
}

TEST_F(TextureManagerTest, NamesAreKeptAsAskedAndFoundOnlyExactly)
{
    TextureHandle* slash = manager->Load("sys/b.png");
    // The archive finds the same member under either separator, but the handle keeps the spelling
    // it was asked for. The image is therefore loaded twice, into two handles.
    TextureHandle* backslash = manager->Load("sys\\b.png");
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(backslash, nullptr);
    EXPECT_NE(slash, backslash);
    EXPECT_STREQ(backslash->name, "sys\\b.png");
    EXPECT_EQ(backslash->width, 3);
    EXPECT_EQ(manager->Find("sys\\b.png"), backslash);
}

TEST_F(TextureManagerTest, AFailedLoadCostsOneAttemptAndTakesNothing)
{
    struct Case {
        const char* name;
        const char* message;
    };
    // The first name is missing from the archive and the second is found but does not decode. Both
    // must report once and leave nothing behind.
    for (const Case& c :
        { Case { "sys/missing.png", "not in the archive" }, Case { "sys/broken.png", "sys/broken.png" } }) {
        SCOPED_TRACE(c.name);
        const int created = TextureCreations();
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager->Load(c.name), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountOf(err, c.message), 1) << err;
        EXPECT_EQ(TextureCreations(), created);
        // The one taken slot is the capture's, and handle 1 is free again for the next load.
        EXPECT_EQ(TakenSlots(), 1);
        EXPECT_EQ(manager->FindFreeHandle(), 1);
    }
}

// An image held as its file loads as with Load (a file that does not decode is refused at once)
// but frees its pixels, decoded again from the kept bytes (whatever the archive holds by then)
// when it is first drawn, copied from or locked; a lock that discards them gets zeros and
// nothing decoded.
TEST_F(TextureManagerTest, AnImageHeldAsItsFileIsDecodedAgainWhenFirstDrawnOrLocked)
{
    testing::internal::CaptureStderr();
    // Decoding is tried at load time even though the pixels are not kept, so a bad file is
    // reported here and not at the first draw.
    EXPECT_EQ(manager->LoadHeldAsFile("sys/broken.png"), nullptr);
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "sys/broken.png"), 1);
    TextureHandle* drawn = manager->LoadHeldAsFile("sys/d.png");
    TextureHandle* locked = manager->LoadHeldAsFile("sys/a.png");
    TextureHandle* discarded = manager->LoadHeldAsFile("sys/b.png");
    TextureHandle* copied = manager->LoadHeldAsFile("sys/c.png");
    ASSERT_TRUE(drawn && locked && discarded && copied);
    EXPECT_EQ(drawn->width, 4);
    EXPECT_EQ(drawn->height, 4);
    for (TextureHandle* h : { drawn, locked, discarded, copied }) {
        // Width and height are known from the load while the pixel store is still empty.
        EXPECT_FALSE(GetHandleTexture(h)->holdsPixels()) << h->name;
        EXPECT_TRUE(GetHandleTexture(h)->pixels().empty()) << h->name;
    }
    // From here on the images are no longer in the archive, so their pixels have to come from the
    // kept bytes.
    folder->write("data/Data1.dat", graphicstest::ArchiveBytes(graphicstest::StartupEffects()));
    gpu::Device* device = gm().device;
    // Three positions of three floats, hence the stride of 12 below. Their values do not matter,
    // because binding the texture and drawing is what triggers the decoding.
    const float triangle[9] = {};
    device->SetFVF(gpu::kFvfXyz);
    for (TextureHandle* h : { drawn, discarded }) {
        // The discarding lock comes before the draw to show that the zeros count as content: the
        // draw that follows must not decode the file over them.
        if (h == discarded) {
            gpu::LockedRect r;
            ASSERT_EQ(GetHandleTexture(h)->LockRect(0, &r, gpu::kLockDiscard), gpu::kOk);
            EXPECT_EQ(static_cast<uint32_t*>(r.bits)[0], 0u);
            GetHandleTexture(h)->UnlockRect(0);
        }
        device->SetTexture(0, GetHandleTexture(h));
        ASSERT_EQ(device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, triangle, 12), gpu::kOk);
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(GetHandleTexture(drawn)->pixels(), std::vector<uint32_t>(16, 0xFFAABBCCu));
    // The 3 x 3 image stays at nine zeros, while the 4 x 4 one above got its sixteen pixels back.
    EXPECT_EQ(GetHandleTexture(discarded)->pixels(), std::vector<uint32_t>(9, 0u));

    gpu::Surface* source = nullptr;
    GetHandleTexture(copied)->GetSurfaceLevel(0, &source);
    // Null rectangles mean whole surfaces, so the single-coloured 2 x 2 image is spread over the
    // capture and the capture's first pixel shows its colour.
    ASSERT_EQ(device->StretchRect(source, nullptr, gm().textureSlots[0].surface, nullptr, gpu::kFilterPoint),
        gpu::kOk);
    // GetSurfaceLevel hands out a reference that the caller has to give back.
    source->Release();
    EXPECT_EQ(gm().textureSlots[0].texture->pixels()[0], 0xFF778899u);

    gpu::LockedRect r;
    // A read-only lock needs the real pixels, so unlike the discarding one it decodes: 4 x 2
    // pixels, eight in all.
    ASSERT_EQ(GetHandleTexture(locked)->LockRect(0, &r, gpu::kLockReadOnly), gpu::kOk);
    EXPECT_EQ(std::vector<uint32_t>(static_cast<uint32_t*>(r.bits), static_cast<uint32_t*>(r.bits) + 8),
        std::vector<uint32_t>(8, 0xFF112233u));
    GetHandleTexture(locked)->UnlockRect(0);
}

TEST_F(TextureManagerTest, WithEveryHandleTakenALoadGivesNull)
{
    // A handle with a slot other than -1 counts as taken. Setting the numbers by hand fills the
    // table without loading anything, so the graphics manager's slots stay free.
    for (int i = 1; i < kTextureHandleCount; ++i)
        manager->handles[i].slot = i;
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->Load("sys/a.png"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no free texture handle"), std::string::npos);
    EXPECT_EQ(TakenSlots(), 1);
}

TEST_F(TextureManagerTest, ALoadPassesOverASlotTakenOutsideTheHandles)
{
    // Fills slot 1 directly in the graphics manager, while handle 1 still looks free.
    ASSERT_EQ(gm().LoadTexture(1, "sys/b.png", 0), 1);
    TextureHandle* h = manager->Load("sys/a.png");
    ASSERT_NE(h, nullptr);
    // Handle and slot share one index, so both have to be free. Index 1 fails on its slot and the
    // load moves on to 2.
    EXPECT_EQ(h->slot, 2);
    EXPECT_EQ(h, &manager->handles[2]);
}

TEST_F(TextureManagerTest, ANameThatNoHandleCanHoldIsRefused)
{
    // Longer than the name array in a handle. The load is refused, and no shortened name is stored
    // that a later search could confuse with another.
    const std::string longName(200, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->Load(longName.c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TakenSlots(), 1);
}

TEST_F(TextureManagerTest, AHandleInUseIsKeptUntilItsLastUserLetsGo)
{
    TextureHandle* h = manager->Load("sys/a.png");
    ASSERT_NE(h, nullptr);
    // The count is kept in the slot and not in the handle.
    AddTextureRef(h);
    AddTextureRef(h);
    TextureSlot& slot = gm().textureSlots[1];
    EXPECT_EQ(slot.useCount, 2);

    // ReleaseTextureHandle does not lower the count itself, so the loop does. With 2 users and
    // then with 1 the call changes nothing, and the call after the loop finds 0 and frees the
    // texture.
    for (int users = 2; users > 0; --users) {
        ReleaseTextureHandle(h);
        EXPECT_EQ(h->slot, 1);
        EXPECT_STREQ(h->name, "sys/a.png");
        EXPECT_NE(slot.texture, nullptr);
        --slot.useCount;
    }
    ReleaseTextureHandle(h);
    EXPECT_EQ(h->slot, -1);
    EXPECT_EQ(h->width, 0);
    EXPECT_EQ(h->height, 0);
    // The whole name array is cleared, not just its first character.
    EXPECT_TRUE(std::all_of(std::begin(h->name), std::end(h->name), [](char c) { return c == 0; }));
    EXPECT_EQ(slot.name, nullptr);
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(manager->Find("sys/a.png"), nullptr);

    // Null handles and handles without a slot are left alone.
    AddTextureRef(nullptr);
    ReleaseTextureHandle(nullptr);
    ReleaseTextureHandle(h);
    EXPECT_EQ(GetHandleTexture(nullptr), nullptr);
    EXPECT_EQ(GetHandleTexture(h), nullptr);
    // The freed handle is the first free one again, so the same address comes back for the new
    // load.
    EXPECT_EQ(manager->Load("sys/a.png"), h);
}

TEST_F(TextureManagerTest, ACopyOfTheCaptureHoldsItsPixelsInAPowerOfTwoTexture)
{
    std::vector<uint32_t>& capture = gm().textureSlots[0].texture->pixelStore();
    // Gives each pixel its own value: x below 800 takes bits 12 to 21 and y below 600 takes bits 0
    // to 9, so the two do not overlap and a shifted or swapped copy is noticed.
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
            capture[y * 800 + x] = 0xFF000000u | (x << 12) | y;
    // Takes index 1, so the copy has to look for a free handle and gets 2.
    ASSERT_EQ(manager->Load("sys/a.png"), &manager->handles[1]);

    TextureHandle* copy = manager->CopyTexture(&manager->handles[0]);
    ASSERT_EQ(copy, &manager->handles[2]);
    EXPECT_STREQ(copy->name, "_copy");
    // Each side grows to the next power of two: 800 and 600 both become 1024.
    EXPECT_EQ(copy->width, 1024);
    EXPECT_EQ(copy->height, 1024);
    EXPECT_EQ(gm().textureSlots[2].name, copy->name);
    const std::vector<uint32_t>& pixels = GetHandleTexture(copy)->pixels();
    int wrong = 0;
    for (uint32_t y = 0; y < 1024; ++y)
        for (uint32_t x = 0; x < 1024; ++x) {
            // The image lies unscaled in the top left corner, and the added columns and rows are
            // zero.
            const uint32_t expected = (x < 800 && y < 600) ? capture[y * 800 + x] : 0u;
            // Mismatches are counted and checked once, since a check per pixel could print about a
            // million messages.
            wrong += pixels[y * 1024 + x] != expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextureManagerTest, ACopyNeedsACaptureAndAFreeHandle)
{
    EXPECT_EQ(manager->CopyTexture(nullptr), nullptr);
    ASSERT_NE(manager->Load("sys/a.png"), nullptr);
    // A loaded image is not accepted as a source, even though its handle is valid.
    EXPECT_EQ(manager->CopyTexture(manager->Find("sys/a.png")), nullptr);

    for (int i = 1; i < kTextureHandleCount; ++i)
        manager->handles[i].slot = i;
    EXPECT_EQ(manager->CopyTexture(&manager->handles[0]), nullptr);
    // Starts at 2, because handle 1 still belongs to the loaded image.
    for (int i = 2; i < kTextureHandleCount; ++i)
        manager->handles[i].slot = -1;

    // With free handles available again, the missing surface is the sole reason for the next
    // refusal.
    gpu::SafeRelease(gm().textureSlots[0].surface);
    EXPECT_EQ(manager->CopyTexture(&manager->handles[0]), nullptr);
    // The capture and the loaded image: the refused copies took no slot.
    EXPECT_EQ(TakenSlots(), 2);
}

TEST_F(TextureManagerTest, BrightnessOfTheMaskBecomesAlphaOfTheTarget)
{
    TextureHandle* target = manager->Load("sys/b.png");
    TextureHandle* mask = manager->Load("sys/mask.png");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(mask, nullptr);
    // Alpha is the mean of red, green and blue, rounded down: 0x010203 gives 6 / 3 = 2, pure red
    // 255 / 3 = 85, and 0x0302 gives 5 / 3 = 1. The mask's own alpha is ignored: 0x80102030 gives
    // (16 + 32 + 48) / 3 = 32.
    struct Case {
        uint32_t mask;
        uint32_t alpha;
    };
    const Case cases[] = {
        { 0x00000000, 0 },
        { 0xFFFFFFFF, 255 },
        { 0x00010203, 2 },
        { 0x00FF0000, 85 },
        { 0x80102030, 32 },
        { 0x00000302, 1 },
    };
    // The 3 x 2 mask covers the first two rows of the 3 x 3 target.
    std::fill(Pixels(target).begin(), Pixels(target).end(), 0x12345678u);
    for (int i = 0; i < 6; ++i)
        Pixels(mask)[i] = cases[i].mask;

    MakeAlphaFromLuminance(target, mask);
    // The colour stays 0x345678 and just the top byte is replaced, so the old alpha of 0x12 is
    // gone.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixels(target)[i], (cases[i].alpha << 24) | 0x345678u)
            << "mask " << std::hex << cases[i].mask;
    // The mask has no third row, so these pixels keep their old alpha as well.
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(Pixels(target)[i], 0x12345678u);
}

TEST_F(TextureManagerTest, OnlyTheAreaOfBothTexturesChanges)
{
    TextureHandle* small = manager->Load("sys/c.png");
    TextureHandle* large = manager->Load("sys/d.png");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);

    // A 4 x 4 mask over a 2 x 2 target.
    std::fill(Pixels(large).begin(), Pixels(large).end(), 0xFFFFFFFFu);
    std::fill(Pixels(small).begin(), Pixels(small).end(), 0x00778899u);
    MakeAlphaFromLuminance(small, large);
    for (uint32_t p : Pixels(small))
        EXPECT_EQ(p, 0xFF778899u);

    // A 2 x 2 mask over a 4 x 4 target.
    std::fill(Pixels(large).begin(), Pixels(large).end(), 0x00123456u);
    // The small texture now holds 0xFF778899, and (0x77 + 0x88 + 0x99) / 3 = 0x88 becomes the
    // alpha of the upper left 2 x 2 pixels. The other pixels keep 0.
    MakeAlphaFromLuminance(large, small);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixels(large)[y * 4 + x], (x < 2 && y < 2) ? 0x88123456u : 0x00123456u)
                << x << "," << y;
}

TEST_F(TextureManagerTest, AMaskThatCannotBeLockedChangesNothing)
{
    TextureHandle* target = manager->Load("sys/c.png");
    TextureHandle* mask = manager->Load("sys/d.png");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(mask, nullptr);
    // The capture is a render target, which cannot be locked.
    MakeAlphaFromLuminance(target, &manager->handles[0]);
    // A missing mask is treated like one that cannot be locked: the target keeps its pixels.
    MakeAlphaFromLuminance(target, nullptr);
    for (uint32_t p : Pixels(target))
        EXPECT_EQ(p, 0xFF778899u);
    // The target was let go again.
    std::fill(Pixels(mask).begin(), Pixels(mask).end(), 0u);
    // A black mask turns the alpha from 0xFF to 0, a change that shows this call went through
    // after the two that did nothing.
    MakeAlphaFromLuminance(target, mask);
    for (uint32_t p : Pixels(target))
        EXPECT_EQ(p, 0x00778899u);
}

TEST_F(TextureManagerTest, AfterAResetEveryTextureGlyphAndTheCaptureAreMadeAgain)
{
    TextureHandle* image = manager->Load("sys/a.png");
    ASSERT_NE(image, nullptr);
    TextureHandle* glyph = manager->CreateGlyph(gm().device, "漢", 25, kFace, manager->FindFreeHandle());
    ASSERT_NE(glyph, nullptr);
    // Copied by value, because the texture behind the reference is wiped below and then replaced
    // by the reset.
    const std::vector<uint32_t> glyphPixels = Pixels(glyph);
    TextureHandle* copy = manager->CopyTexture(&manager->handles[0]);
    ASSERT_NE(copy, nullptr);
    // Marks that only a texture made again can lose.
    std::fill(Pixels(image).begin(), Pixels(image).end(), 0u);
    std::fill(Pixels(glyph).begin(), Pixels(glyph).end(), 0u);

    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);

    ASSERT_NE(GetHandleTexture(image), nullptr);
    // The colour is back, so the image was read again under the name in its slot.
    EXPECT_EQ(GetHandleTexture(image)->pixels()[0], 0xFF112233u);
    ASSERT_NE(GetHandleTexture(glyph), nullptr);
    EXPECT_EQ(Pixels(glyph), glyphPixels);
    // The flag marks a glyph, which is drawn again from its character and has no archive member to
    // read.
    EXPECT_EQ(gm().textureSlots[glyph->slot].glyphFlag, 1);

    const TextureSlot& capture = gm().textureSlots[0];
    ASSERT_NE(capture.texture, nullptr);
    EXPECT_NE(capture.surface, nullptr);
    EXPECT_TRUE(capture.texture->isRenderTarget());
    // The capture keeps its own size of 800 x 600 and does not follow the new 640 x 360
    // resolution.
    EXPECT_EQ(capture.desc.width, 800u);
    EXPECT_EQ(capture.desc.height, 600u);
    EXPECT_STREQ(manager->handles[0].name, "__scrCap");

    EXPECT_STREQ(copy->name, "_copy");
    EXPECT_EQ(gm().textureSlots[copy->slot].name, copy->name);
    // A copy has no source to be made from again. Its handle and slot keep the name, but there is
    // no texture until someone makes a new copy, so users must expect null here.
    EXPECT_EQ(GetHandleTexture(copy), nullptr);
}

TEST_F(TextureManagerTest, ResetHandlesStartsOverOnANewDevice)
{
    ASSERT_NE(manager->Load("sys/a.png"), nullptr);
    Stop();
    Start(Members());
    // Called after Start because it makes the capture texture again, which needs the new device.
    // The old names are forgotten, so the image loads afresh into handle 1.
    manager->ResetHandles();
    EXPECT_EQ(manager->Find("sys/a.png"), nullptr);
    EXPECT_EQ(manager->handles[0].width, 800);
    EXPECT_NE(gm().textureSlots[0].texture, nullptr);
    TextureHandle* again = manager->Load("sys/a.png");
    ASSERT_EQ(again, &manager->handles[1]);
    EXPECT_NE(GetHandleTexture(again), nullptr);
}

TEST_F(TextureManagerTest, ArchiveMembersAreCopiedOnlyIntoABufferTheyFit)
{
    const std::string script = "[SCRIPT  SYSTEM]&&ab";
    EXPECT_EQ(GetArchiveEntrySize("script/a.bin"), static_cast<int32_t>(script.size()));
    // A missing member gives 0, the same as an empty one would.
    EXPECT_EQ(GetArchiveEntrySize("script/none.bin"), 0);
    struct Case {
        const char* name;
        size_t capacity;
        bool copied;
    };
    // The member is 20 bytes long: a capacity of 20 is just enough, and 19 is refused as a whole,
    // with no partial copy.
    for (const Case& c : { Case { "script/a.bin", 32, true }, Case { "script/a.bin", 20, true },
             Case { "script/a.bin", 19, false }, Case { "script/none.bin", 32, false } }) {
        SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.capacity));
        std::vector<char> buffer(32, '#');
        EXPECT_EQ(ReadArchiveFileInto(buffer.data(), c.capacity, c.name), c.copied);
        // After the 20 bytes the buffer still holds its 12 marks, so no terminating zero is added.
        // Callers that want a string have to add it themselves.
        const std::string expected = c.copied ? script + std::string(12, '#') : std::string(32, '#');
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    }
}

TEST_F(TextureManagerTest, ModelsAreReadFromTheArchive)
{
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(LoadMeshFromArchive(gm().device, "model/two.x", &mesh, &materials), gpu::kOk);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(materials.size(), 3u);

    xfixture::CountingAllocator allocator;
    dx::Frame* root = nullptr;
    std::unique_ptr<dx::AnimationController> controller;
    ASSERT_EQ(
        LoadMeshHierarchyFromArchive(gm().device, "model/two.x", &allocator, &root, &controller), gpu::kOk);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(allocator.containersCreated, 2);
    // The frames came from this allocator, so they have to be destroyed through it.
    dx::FrameDestroy(root, &allocator);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(gpu::Failed(LoadMeshFromArchive(gm().device, "model/none.x", &mesh, &materials)));
    // Cleared because the old frames are gone. The failed load below has to leave it null.
    root = nullptr;
    EXPECT_TRUE(gpu::Failed(
        LoadMeshHierarchyFromArchive(gm().device, "model/none.x", &allocator, &root, &controller)));
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "model/none.x"), 2);
    EXPECT_EQ(root, nullptr);
    // All five come from the first hierarchy, so the failed load created no frame.
    EXPECT_EQ(allocator.framesCreated, 5);
}

TEST_F(TextureManagerTest, TheLabelKeptInsideTheProgramTakesTheHandleItIsGiven)
{
    // The name is not in Members(): the image comes from the program itself and needs no archive
    // entry.
    TextureHandle* label = manager->LoadNowLoading(manager->FindFreeHandle());
    ASSERT_EQ(label, &manager->handles[1]);
    EXPECT_STREQ(label->name, "sys/nowloading.png");
    EXPECT_EQ(label->width, 193);
    EXPECT_EQ(label->height, 21);
    EXPECT_EQ(gm().textureSlots[1].name, label->name);
    EXPECT_EQ(manager->Find("sys/nowloading.png"), label);
    const std::vector<uint32_t>& pixels = GetHandleTexture(label)->pixels();
    // A single pixel that is not fully transparent is enough to show that the image was decoded.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; }));

    // Index 1 already holds the label, and the next two lie just outside the table at either end.
    EXPECT_EQ(manager->LoadNowLoading(1), nullptr);
    EXPECT_EQ(manager->LoadNowLoading(-1), nullptr);
    EXPECT_EQ(manager->LoadNowLoading(kTextureHandleCount), nullptr);
}

} // namespace
