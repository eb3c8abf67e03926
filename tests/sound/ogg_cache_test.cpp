/*
 * Checks that the cache keeps one source per name, including names that fail to load, so a
 * repeated Load does not read the member again. The fixture serves members from memory and counts
 * the reads of each name, which is how a second read would show. The last test packs a real
 * archive instead and uses a cache built without a reader.
 */
#include "graphics/ogg_cache.h"
#include "graphics/texture_manager.h"
#include "sound/ogg_fixtures.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using soundtest::Bytes;

class OggCacheTest : public ::testing::Test {
protected:
    OggCacheTest()
        : cache_(members_.Reader())
    {
        members_.files["se/Coin.ogg"] = soundtest::ToneSeconds(0.3);
        members_.files["se/bad.ogg"] = Bytes(300, 7);
    }

    // Must stay declared before cache_, whose initializer calls Reader() on it.
    soundtest::FakeMembers members_;
    cOggCache cache_;
};

TEST_F(OggCacheTest, TheSameNameSharesOneSourceReadOnce)
{
    auto a = cache_.Load("se/Coin.ogg");
    auto b = cache_.Load("se/Coin.ogg");
    ASSERT_TRUE(a->IsReady());
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(members_.reads["se/Coin.ogg"], 1);
    EXPECT_EQ(cache_.Size(), 1u);
    EXPECT_EQ(cache_.Find("se/Coin.ogg").get(), a.get());
    // Names are matched with their case, so this one has no entry.
    EXPECT_FALSE(cache_.Find("se/coin.ogg"));
}

TEST_F(OggCacheTest, MissingAndBrokenMembersAreCachedOnceAsSilentSources)
{
    for (int i = 0; i < 5; ++i) {
        for (const char* name : { "se/none.ogg", "se/bad.ogg" }) {
            auto s = cache_.Load(name);
            ASSERT_TRUE(s) << name;
            EXPECT_FALSE(s->IsReady()) << name;
            EXPECT_STREQ(s->Name(), "") << name;
        }
    }
    // Five loads of each name cost one read each, so failures are cached too.
    EXPECT_EQ(members_.reads["se/none.ogg"], 1);
    EXPECT_EQ(members_.reads["se/bad.ogg"], 1);
    EXPECT_EQ(cache_.Size(), 2u);
}

TEST_F(OggCacheTest, ClearingReleasesTheCachedSources)
{
    auto held = cache_.Load("se/Coin.ogg");
    // One count is the cache's and one is held's; clearing drops only the first.
    EXPECT_EQ(held.use_count(), 2);
    cache_.Clear();
    EXPECT_EQ(cache_.Size(), 0u);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(held->IsReady());
}

// The default reader goes through the resource archive in the working directory.
TEST(OggCacheArchive, ReadsMembersFromDataOne)
{
    testsupport::TempDir dir(true);
    dir.write("src/se/Life.ogg", soundtest::ToneSeconds(0.2));
    dir.write("data1.manifest", std::string("se/Life.ogg se/Life.ogg\n"));
    std::filesystem::create_directories(dir / "data");
    const std::string command = std::string(VALNERIA_PACK_TOOL)
        + " --output data/Data1.dat --manifest data1.manifest" + " --search src > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    cOggCache cache;
    EXPECT_TRUE(cache.Load("se/Life.ogg")->IsReady());
    EXPECT_FALSE(cache.Load("se/life.ogg")->IsReady());
}

} // namespace
