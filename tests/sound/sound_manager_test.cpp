/*
 * Plays effects and music through cSoundManager without threads or real time. The fixture opens a
 * device on a manual backend, points the process-wide Ogg cache at generated tones and preloads
 * the effects. Step() then moves time on by 100 ms: it renders output, ticks the streamers and
 * lets the manager free finished channels. Tests read the result from the channel lists, streamer
 * states and buffer volumes. Because the cache outlives a test, the fixture clears it and sets its
 * reader both before and after.
 */
#include "graphics/texture_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "sound/ogg_fixtures.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using Dix::SoundStreamer;
using soundtest::Bytes;

// A manager with hand-run ticks on a manual backend, reading its files from a table of
// generated fixtures instead of the archive.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::audio::Succeeded(plat::audio::Device::Open(backend_, &device_)));
        // Each effect has its own length and pitch: entry 0 lasts 0.3 s, and each later one 0.05 s
        // more. If a name occurs again in the table, the later tone replaces the earlier one.
        for (int i = 0; i < kSeFileCount; ++i)
            members_.files[g_seFileTable[i]] = soundtest::Tone(13230 + 2205 * i, 1, 44100, 300 + 40 * i);
        for (int i = 0; i < 8; ++i)
            members_.files[g_bgmFileTable[i]] = soundtest::Tone(88200, 2, 44100, 200 + 50 * i);
        members_.files["bgm/broken.ogg"] = Bytes(500, 0x42);
        GetTextureManager().ClearOggCache();
        // The reader has to be in place before PreloadSe, which loads the effects through the
        // cache.
        GetTextureManager().OggCache().SetMemberReader(members_.Reader());
        manager_.PreloadSe(device_);
    }
    // Channels go first, while the device their buffers belong to is still open. The cache's
    // reader must be replaced too, because it points to members_, which is destroyed with the
    // fixture.
    void TearDown() override
    {
        manager_.DeleteChannels();
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);
        device_->Close();
        device_->Release();
    }

    void Step(int ticks = 1)
    {
        // The order matters: rendering moves the play position, the tick reacts to it, and the
        // release then sees a streamer that stopped in this very step.
        for (int i = 0; i < ticks; ++i) {
            const auto out = backend_->Render(4410);
            heard_ = heard_ || std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
            for (auto* list : { &manager_.SeChannels(), &manager_.BgmChannels() })
                for (const auto& e : *list)
                    e.sound->Streamer().Tick();
            manager_.ReleaseFinishedChannels();
        }
    }

    // The index must name an existing channel, so neither helper may be used after DeleteChannels,
    // which empties the lists.
    SoundStreamer& Bgm(int index) { return manager_.BgmChannels()[index].sound->Streamer(); }
    SoundStreamer& Se(int index) { return manager_.SeChannels()[index].sound->Streamer(); }
    int32_t Volume(SoundStreamer& s)
    {
        // Full volume is 0 and quieter values are negative, so a leftover 1 means that GetVolume
        // wrote nothing.
        int32_t v = 1;
        s.Buffer()->GetVolume(&v);
        return v;
    }

    std::shared_ptr<plat::audio::ManualBackend> backend_ = std::make_shared<plat::audio::ManualBackend>();
    plat::audio::Device* device_ = nullptr;
    soundtest::FakeMembers members_;
    cSoundManager manager_ { Dix::WorkerMode::Manual };
    bool heard_ = false;
};

TEST_F(SoundManagerTest, PreloadCachesEachDistinctEffectOnce)
{
    EXPECT_EQ(GetTextureManager().OggCache().Size(), 20u);
    EXPECT_EQ(members_.reads["se/sword.ogg"], 1);
    EXPECT_EQ(members_.reads["se/se_kagemusica_system27.ogg"], 1);
    manager_.PlaySeAndStart("se/Hit.ogg");
    // The count stays at 1 because playing takes the bytes from the cache that the preload filled.
    EXPECT_EQ(members_.reads["se/Hit.ogg"], 1);
}

TEST_F(SoundManagerTest, EffectsTakeTheChannelsInTurnAndTheThirtyFirstCutsTheFirstOff)
{
    // No step runs in this test, so none of the 30 effects can finish and all channels are still
    // in use when the next one arrives.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(manager_.PlaySeAndStart(g_seFileTable[i % kSeFileCount]), i);
    EXPECT_EQ(Se(0).State(), SoundStreamer::kStatePlaying);
    EXPECT_EQ(manager_.PlaySeAndStart("se/LvUp.ogg"), 0);
    EXPECT_STREQ(manager_.SeChannels()[0].sound->Source()->Name(), "se/LvUp.ogg");
    EXPECT_EQ(Se(0).State(), SoundStreamer::kStatePlaying);
    EXPECT_TRUE(manager_.SeChannels()[0].busy);
    // Starts at 1 so that the 0 below has to come from the buffer: the new effect begins at the
    // start.
    uint32_t play = 1;
    Se(0).Buffer()->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST_F(SoundManagerTest, AMissingEffectTakesAChannelButPlaysNothingAndLeavesItFree)
{
    EXPECT_EQ(manager_.PlaySeAndStart("se/none.ogg"), 0);
    EXPECT_FALSE(Se(0).IsReady());
    EXPECT_FALSE(manager_.SeChannels()[0].busy);
    Step(12);
    EXPECT_FALSE(heard_);
    // The turn moves on even though channel 0 is free. The read count stays at 1, so a missing
    // file is looked up once and not again for each play.
    EXPECT_EQ(manager_.PlaySeAndStart("se/none.ogg"), 1);
    EXPECT_EQ(members_.reads["se/none.ogg"], 1);
}

TEST_F(SoundManagerTest, TheCurrentMusicIsNotRestartedByPlayingItAgain)
{
    manager_.PlayBgm(g_bgmFileTable[0], 30);
    const int32_t current = manager_.CurrentBgm();
    ASSERT_EQ(current, 0);
    Step(5);
    manager_.PlayBgm(g_bgmFileTable[0], 30);
    EXPECT_EQ(manager_.CurrentBgm(), current);
    Step();
    // A 30-tick fade from -3000 to 0 rises by 100 per tick, and six ticks have run, which gives
    // -2400. Had the second call restarted the music, the volume would be only one tick above
    // -3000.
    EXPECT_EQ(Volume(Bgm(0)), -3000 + 600);
    EXPECT_FALSE(Bgm(1).FadeActive());
}

TEST_F(SoundManagerTest, AnotherMusicFadesTheCurrentOutAndFadesInOnAnotherChannel)
{
    manager_.PlayBgm(g_bgmFileTable[0], 10);
    // Two ticks more than the fade needs, so the first music is at full volume before the second
    // one replaces it.
    Step(12);
    manager_.PlayBgm(g_bgmFileTable[1], 10);
    EXPECT_EQ(manager_.CurrentBgm(), 1);
    EXPECT_TRUE(Bgm(0).FadeActive());
    EXPECT_TRUE(Bgm(1).FadeActive());
    // The new music is at its quietest before any tick has run, so it does not start with a loud
    // moment.
    EXPECT_EQ(Volume(Bgm(1)), -3000);
    Step(10);
    EXPECT_EQ(Bgm(0).State(), SoundStreamer::kStateStopped);
    EXPECT_FALSE(manager_.BgmChannels()[0].busy);
    EXPECT_EQ(Bgm(1).State(), SoundStreamer::kStatePlaying);
    EXPECT_EQ(Volume(Bgm(1)), 0);
    EXPECT_TRUE(Bgm(1).IsLooping());
}

// Music stopped during its fade-in frees its channel: the same channel takes the music
// again, however often that happens.
TEST_F(SoundManagerTest, MusicStoppedDuringItsFadeInStartsAgainOnTheSameChannel)
{
    // Twice as many rounds as channels: if a stop left its channel taken, the music would move to
    // another index and finally get none.
    for (int stop = 0; stop < 2 * cSoundManager::kBgmChannels; ++stop) {
        SCOPED_TRACE(stop);
        manager_.PlayBgm(g_bgmFileTable[2], 30);
        ASSERT_EQ(manager_.CurrentBgm(), 0);
        EXPECT_EQ(Bgm(0).State(), SoundStreamer::kStatePlaying);
        Step(3);
        ASSERT_TRUE(Bgm(0).FadeActive());
        manager_.StopCurrentBgm();
        EXPECT_EQ(manager_.CurrentBgm(), -1);
        EXPECT_EQ(Bgm(0).State(), SoundStreamer::kStateStopped);
        EXPECT_FALSE(Bgm(0).FadeActive());
        // The stop itself does not free the channel in the list; the release at the end of this
        // step does, ready for the next round.
        Step();
    }
}

TEST_F(SoundManagerTest, FadingOutWithoutMusicDoesNothing)
{
    manager_.FadeOutBgm(10);
    manager_.StopCurrentBgm();
    for (const auto& e : manager_.BgmChannels()) {
        EXPECT_FALSE(e.sound->Streamer().FadeActive());
        EXPECT_FALSE(e.busy);
    }
}

TEST_F(SoundManagerTest, ASixthMusicWhileFiveAreStillFadingGetsNoChannel)
{
    for (int i = 0; i < 5; ++i) {
        manager_.PlayBgm(g_bgmFileTable[i], 30);
        EXPECT_EQ(manager_.CurrentBgm(), i);
        // One tick between plays is far less than the 30 a fade takes. After the fifth music, the
        // first has had only four ticks of its fade-out, so all five channels are still taken.
        Step();
    }
    manager_.PlayBgm(g_bgmFileTable[5], 30);
    EXPECT_EQ(manager_.CurrentBgm(), -1);
}

TEST_F(SoundManagerTest, FadingOutAllEffectsTouchesOnlyPlayingEffects)
{
    // A one-tick fade-in is over after the next step, so any fade seen on the music later could
    // only come from FadeOutAllSe.
    manager_.PlayBgm(g_bgmFileTable[0], 1);
    manager_.PlaySeAndStart("se/LvUp.ogg");
    manager_.PlaySe("se/Hit.ogg"); // loaded, not started
    Step();
    manager_.FadeOutAllSe();
    EXPECT_TRUE(Se(0).FadeActive());
    EXPECT_FALSE(Se(1).FadeActive());
    EXPECT_FALSE(Bgm(0).FadeActive());
    Step(30);
    EXPECT_EQ(Se(0).State(), SoundStreamer::kStateStopped);
    EXPECT_EQ(Bgm(0).State(), SoundStreamer::kStatePlaying);
    EXPECT_EQ(Volume(Bgm(0)), 0);
}

TEST_F(SoundManagerTest, FinishedChannelsBecomeFreeOnlyOnceStopped)
{
    manager_.PlaySeAndStart("se/se_kagemusica_system27.ogg"); // 0.3 s: stops at about 1 s
    Step(5);
    EXPECT_TRUE(manager_.SeChannels()[0].busy);
    // After 0.5 s the tone's own data is over but the streamer has not stopped yet, so the channel
    // has to remain busy. Six more steps take it past the stop.
    Step(6);
    EXPECT_EQ(Se(0).State(), SoundStreamer::kStateStopped);
    EXPECT_FALSE(manager_.SeChannels()[0].busy);
}

TEST_F(SoundManagerTest, MissingOrBrokenMusicNeverUsesUpTheChannels)
{
    // Six rounds, one more than the five music channels, alternate a missing file with one that is
    // not Ogg. If failures kept their channels, a later valid music would find none.
    for (int round = 0; round < 6; ++round) {
        manager_.PlayBgm(round % 2 ? "bgm/broken.ogg" : "bgm/none.ogg", 10);
        EXPECT_EQ(manager_.CurrentBgm(), -1);
        manager_.PlayBgm(g_bgmFileTable[round % 2], 10);
        EXPECT_NE(manager_.CurrentBgm(), -1) << round;
        // Twelve ticks outlast the 10-tick fades, so channels of replaced music are free again
        // before the next round.
        Step(12);
    }
    EXPECT_EQ(Bgm(manager_.CurrentBgm()).State(), SoundStreamer::kStatePlaying);
}

TEST_F(SoundManagerTest, AfterDeletingTheChannelsEverythingIsANoOp)
{
    manager_.PlayBgm(g_bgmFileTable[0], 10);
    // TearDown deletes the channels once more, so a repeated call has to be harmless as well.
    manager_.DeleteChannels();
    EXPECT_EQ(manager_.PlaySeAndStart("se/Hit.ogg"), -1);
    EXPECT_EQ(manager_.PlaySe("se/Hit.ogg"), nullptr);
    manager_.PlayBgm(g_bgmFileTable[1], 10);
    EXPECT_EQ(manager_.CurrentBgm(), -1);
    manager_.FadeOutBgm(10);
    manager_.StopCurrentBgm();
    manager_.FadeOutAllSe();
    manager_.ReleaseFinishedChannels();
    EXPECT_TRUE(manager_.SeChannels().empty());
    EXPECT_TRUE(manager_.BgmChannels().empty());
}

} // namespace
