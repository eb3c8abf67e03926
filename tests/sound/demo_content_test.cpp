// Every file the sound tables name is in the demo archive and decodes; the effects cover
// each end-of-sound path of the streamer and every piece of music fills the buffer.
#include "graphics/ogg_cache.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_tables.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Seconds of a member's decoded stream; -1 when it is missing or unreadable.
double Seconds(const char* name)
{
    std::vector<uint8_t> bytes;
    if (!ReadArchiveMember(name, bytes))
        return -1;
    Dix::sp<Dix::OggVorbisMemory> source;
    source.Reset(new Dix::OggVorbisMemory(bytes.data(), static_cast<int32_t>(bytes.size()), name));
    Dix::OggDecoder decoder(source);
    if (!decoder.IsReady())
        return -1;
    std::vector<char> chunk(65536);
    long total = 0;
    for (bool end = false; !end;) {
        int32_t written = 0;
        decoder.Decode(chunk.data(), static_cast<int32_t>(chunk.size()), &written, &end);
        total += written;
    }
    return static_cast<double>(total) / (2.0 * decoder.Channels() * decoder.Rate());
}

class DemoContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(VALNERIA_BUILD_DIR "/game");
        ASSERT_TRUE(std::filesystem::exists("data/Data1.dat")) << "build the game_data target first";
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
};

TEST_F(DemoContent, EffectsCoverEveryEndOfSoundPath)
{
    int shorter = 0, underOne = 0, overOne = 0, long_ = 0;
    for (const auto& row : g_seFileTable) {
        const double s = Seconds(row);
        ASSERT_GT(s, 0) << row;
        shorter += s < 0.5;
        underOne += s >= 0.5 && s < 1.0;
        overOne += s > 1.0 && s < 1.5;
        long_ += s > 2.0;
    }
    EXPECT_GT(shorter, 0);
    EXPECT_GT(underOne, 0);
    EXPECT_GT(overOne, 0);
    EXPECT_GT(long_, 0);
}

TEST_F(DemoContent, EveryPieceOfMusicLastsAtLeastTheBuffer)
{
    for (const auto& row : g_bgmFileTable)
        EXPECT_GE(Seconds(row), 1.0) << row;
}

} // namespace
