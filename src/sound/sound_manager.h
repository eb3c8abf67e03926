#pragma once

#include "platform/audio/audio_device.h"
#include "sound/ogg_sound.h"
#include "sound/sound_streamer.h"

#include <cstdint>
#include <memory>
#include <vector>

// One channel of the manager's lists.
struct SoundChannelEntry {
    int32_t index = 0;
    bool busy = false;
    std::unique_ptr<cOggSound> sound;
};

// Plays sound effects on 30 channels taken in turn and music on 5 channels with fades,
// never restarting the music already current. Fade lengths count 100 ms ticks. Main
// thread only; the streamers' workers are reached through their locks.
class cSoundManager {
public:
    static constexpr int kSeChannels = 30;
    static constexpr int kBgmChannels = 5;
    static constexpr int kFadeOutAllSeTicks = 30;

    explicit cSoundManager(Dix::WorkerMode mode = Dix::WorkerMode::Thread);
    ~cSoundManager();
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // Takes the device from the system context's sound device and caches every effect.
    void PreloadSe();
    // The same with the device given.
    void PreloadSe(plat::audio::Device* device);
    void DeleteChannels();

    // Loads the effect on the next channel in turn (cutting off what plays there).
    cOggSound* PlaySe(const char* name);
    // PlaySe, then starts the effect once at full volume: the channel index, or -1.
    int32_t PlaySeAndStart(const char* name);
    void PlayBgm(const char* name, int32_t ticks);
    void FadeOutBgm(int32_t ticks);
    void StopBgm(int32_t index);
    // StopBgm of the current music, which is then forgotten.
    void StopCurrentBgm();
    void FadeOutAllSe();
    cOggSound* OpenFreeBgm(const char* name);

    // The frame's bookkeeping: every channel whose streamer has stopped becomes free.
    void ReleaseFinishedChannels();

    int32_t CurrentBgm() const { return currentBgm_; }
    const std::vector<SoundChannelEntry>& SeChannels() const { return seChannels_; }
    const std::vector<SoundChannelEntry>& BgmChannels() const { return bgmChannels_; }

private:
    SoundChannelEntry* FindBgm(int32_t index);
    void LoadInto(SoundChannelEntry& entry, const char* name);

    int32_t currentBgm_ = -1;
    plat::audio::Device* device_ = nullptr;
    std::vector<SoundChannelEntry> seChannels_;
    std::vector<SoundChannelEntry> bgmChannels_;
    int32_t seCursor_ = 0;
};

cSoundManager& GetSoundManager();

// Plays a sound effect once at full volume; the channel index, or -1.
int32_t PlaySe(const char* name);
// Fades the current music out over ticks 100 ms ticks and forgets it.
void FadeOutBgm(int32_t ticks);
// Stops the current music at once and forgets it.
void StopBgm();
// Fades out every playing sound effect over 30 ticks.
void FadeOutAllSe();
