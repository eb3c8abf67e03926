// Streamers on their real worker threads, against a mixer thread that pulls the manual
// backend at about real time. Run under the thread sanitizer (the tsan preset).
#include "graphics/texture_manager.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "sound/streamer_fixture.h"
#include "support/wait_until.h"

#include <atomic>
#include <thread>

namespace {

using Dix::SoundStreamer;
using soundtest::Bytes;

// Pulls 10 ms of mix every 10 ms until destroyed.
class MixerThread {
public:
    // The thread holds its own copy of the shared pointer, so the backend outlives every Render
    // call, whatever the test destroys first.
    explicit MixerThread(std::shared_ptr<plat::audio::ManualBackend> backend)
        : thread_([this, backend] {
            while (!stop_) {
                // 441 frames are 10 ms at 44.1 kHz. The time Render takes comes on top of the
                // sleep, so the pull runs slightly behind real time.
                backend->Render(441);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~MixerThread()
    {
        // The flag is set before the join; joining first would wait forever on a loop that nobody
        // ends.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_, because members are built in declaration order and the new thread
    // reads this flag at once.
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

using ThreadedStreamerTest = soundtest::StreamerTest;

TEST_F(ThreadedStreamerTest, AWorkerStopsAShortSoundAtItsEnd)
{
    SoundStreamer streamer(Dix::WorkerMode::Thread);
    streamer.SetDevice(device_);
    MixerThread mixer(backend_);
    ASSERT_TRUE(streamer.SetDecoder(soundtest::DecoderFor(soundtest::ToneSeconds(0.3))));
    EXPECT_TRUE(streamer.WorkerRunning());
    streamer.StartOnce();
    // The test never steps the streamer itself, so only its worker can bring it to the stopped
    // state while the mixer pulls.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return streamer.State() == SoundStreamer::kStateStopped; }, 10));
}

TEST_F(ThreadedStreamerTest, AWorkerStepsAFadeAndDestroyingThePlayingStreamerEndsIt)
{
    MixerThread mixer(backend_);
    auto streamer = std::make_unique<SoundStreamer>(Dix::WorkerMode::Thread);
    streamer->SetDevice(device_);
    ASSERT_TRUE(streamer->SetDecoder(soundtest::DecoderFor(soundtest::ToneSeconds(2.6))));
    ASSERT_TRUE(streamer->Play(2, true, false));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !streamer->FadeActive(); }, 10));
    EXPECT_EQ(streamer->State(), SoundStreamer::kStatePlaying);
    // The mixer still pulls here, so the streamer's teardown runs against live playback; a worker
    // that did not end would hang this line.
    streamer.reset();
}

TEST_F(ThreadedStreamerTest, RestartingWhileTheWorkerRunsKeepsOneWorker)
{
    MixerThread mixer(backend_);
    SoundStreamer streamer(Dix::WorkerMode::Thread);
    streamer.SetDevice(device_);
    for (int i = 0; i < 20; ++i) {
        streamer.StopAndRewind();
        ASSERT_TRUE(streamer.SetDecoder(soundtest::DecoderFor(soundtest::ToneSeconds(i % 2 ? 0.3 : 1.3))));
        streamer.StartOnce();
        // The pauses cycle through 0, 7, 14 and 21 ms, so restarts hit the worker at different
        // moments, some at once after the start.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * (i % 4)));
    }
    EXPECT_TRUE(streamer.WorkerRunning());
    streamer.Reset();
    EXPECT_FALSE(streamer.WorkerRunning());
}

// Bursts of effects and music changes from the main thread while 35 workers tick.
TEST_F(ThreadedStreamerTest, ManagerBurstsAgainstTheWorkers)
{
    std::map<std::string, Bytes> files;
    for (int i = 0; i < kSeFileCount; ++i)
        files[g_seFileTable[i]] = soundtest::Tone(8820 + 4410 * (i % 6));
    for (int i = 0; i < 3; ++i)
        files[g_bgmFileTable[i]] = soundtest::Tone(66150, 2, 44100, 200 + 100 * i);
    GetTextureManager().ClearOggCache();
    // The reader captures `files` by reference, so it must be replaced before the map goes out of
    // scope at the end of the test.
    GetTextureManager().OggCache().SetMemberReader([&files](const char* name, std::vector<uint8_t>& bytes) {
        const auto it = files.find(name);
        if (it == files.end())
            return false;
        bytes = it->second;
        return true;
    });
    {
        MixerThread mixer(backend_);
        cSoundManager manager(Dix::WorkerMode::Thread);
        manager.PreloadSe(raw_);
        for (int i = 0; i < 120; ++i) {
            manager.PlaySeAndStart(g_seFileTable[i % kSeFileCount]);
            // The music changes at rounds 0, 20, up to 100, and effects fade out at 0, 33, 66 and
            // 99. The sleeps of 0 to 4 ms add up to 240 ms over the 120 rounds, so effects pile up
            // on one another.
            if (i % 20 == 0)
                manager.PlayBgm(g_bgmFileTable[(i / 20) % 3], 2);
            if (i % 33 == 0)
                manager.FadeOutAllSe();
            manager.ReleaseFinishedChannels();
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
        }
        manager.StopCurrentBgm();
        manager.DeleteChannels();
        // With the channels deleted, a request must be refused with -1, even though the manager
        // object still lives.
        EXPECT_EQ(manager.PlaySeAndStart("se/Hit.ogg"), -1);
    }
    GetTextureManager().ClearOggCache();
    GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);
}

} // namespace
