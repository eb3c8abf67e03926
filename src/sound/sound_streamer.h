#pragma once

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/sound_buffer.h"
#include "sound/dix_holders.h"
#include "sound/ogg_decoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Dix {

// Thread: each streamer that has loaded a sound runs a worker thread ticking every
// 100 ms. Manual: no thread; the owner calls Tick itself (tests, tools).
enum class WorkerMode { Thread, Manual };

// One second of PCM in a looping buffer, refilled half a second at a time by a worker
// that also steps the volume fade and stops a non-looping sound at its end. All state is
// guarded by one lock, which the worker holds for a tick's work and never while asleep;
// no thread ever waits for a worker while holding it.
class SoundStreamer {
public:
    static constexpr int kStateIdle = 0;
    static constexpr int kStatePlaying = 1;
    static constexpr int kStateStopped = 3;
    static constexpr float kFadeFloor = -3000.0f;
    static constexpr uint32_t kBufferFlags = 0x81E0;
    static constexpr std::chrono::milliseconds kTick { 100 };

    explicit SoundStreamer(WorkerMode mode = WorkerMode::Thread);
    ~SoundStreamer();
    SoundStreamer(const SoundStreamer&) = delete;
    SoundStreamer& operator=(const SoundStreamer&) = delete;

    void Reset();
    void StopThread();
    bool SetDecoder(const sp<PCMDecoder>& decoder);
    bool Prefill();
    // Stops the sound, ends any fade and fills the buffer from the start again.
    void StopAndRewind();
    // Stops the sound for a new one to be loaded at once: StopAndRewind without the
    // prefill, which the load would overwrite.
    void StopForReload();
    // A fade-in start (loop as given) or a fade-out over ticks 100 ms ticks. False only
    // when a fade-in finds the streamer not ready.
    bool Play(int ticks, bool loop, bool fadeOut);
    // Starts the sound once, without a fade, at the buffer's current volume.
    void StartOnce();
    // One worker step; in manual mode the owner calls it every 100 ms of audio.
    void Tick();

    // Takes a reference to the device (and gives back the one it held).
    void SetDevice(const Com_ptr<plat::audio::Device>& device);
    bool HasDevice();
    void SetBufferVolume(int32_t volume);

    int State();
    bool FadeActive();
    bool IsReady();
    bool IsLooping();
    float Volume();
    bool WorkerRunning();
    // The buffer, for inspection; null when none.
    plat::audio::SoundBuffer* Buffer();
    uint32_t HalfBytes();

private:
    // The stop request and the interruptible sleep of one worker thread.
    struct WorkerControl {
        std::atomic<bool> stop { false };
        std::mutex mutex;
        std::condition_variable wake;
        void RequestStop();
        bool SleepTick(); // false once stopping
    };

    bool OnWorkerThread() const;
    bool SetDecoderLocked(const sp<PCMDecoder>& decoder);
    bool PrefillLocked();
    void StopLocked();
    void StopAndRewindLocked();
    void ResetLocked();
    void ClearFieldsLocked();
    void ClearBookkeepingLocked();
    void ReleaseBufferLocked();
    bool WorkerRunningLocked() const;
    bool StartWorkerLocked();
    void RetireWorkerLocked();
    void JoinRetired();
    void ThreadProc(std::shared_ptr<WorkerControl> control);
    void TickLocked();
    bool StepFadeLocked();
    void RefillLocked(uint32_t cursor);
    bool FillRegionLocked(uint32_t offset, uint32_t count);
    void CheckEndLocked();
    void ApplyVolumeLocked(float volume);
    uint32_t CursorLocked();
    uint32_t HalfBytesLocked() const;

    const WorkerMode mode_;
    std::mutex lock_;

    bool fadeActive_ = false;
    sp<PCMDecoder> decoder_;
    plat::audio::WaveFormat format_ {};
    plat::audio::BufferDesc desc_ {};
    Com_ptr<plat::audio::Device> device_;
    Com_ptr<plat::audio::SoundBuffer> buffer_;
    bool ready_ = false;
    bool loop_ = true;
    int state_ = kStateIdle;
    float fadeTarget_ = 0;
    float volume_ = 0;
    float fadeStep_ = 0;
    int fadeOut_ = 0;
    int fadeTicks_ = 0;
    int fadeTicksDone_ = 0;

    // Refill and end bookkeeping; cleared by every prefill, so a restart never inherits
    // the previous sound's.
    int nextHalf_ = 0;
    bool endSeen_ = false;
    bool endRecorded_ = false;
    uint32_t endOffset_ = 0;
    uint32_t lastCursor_ = 0;

    std::thread worker_;
    std::shared_ptr<WorkerControl> control_;
    std::vector<std::thread> retired_;
    bool manualWorker_ = false;
};

} // namespace Dix
