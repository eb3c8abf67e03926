/*
 * Plays a decoded sound through a looping buffer that is refilled while it plays. SetDecoder
 * clones the decoder, creates and prefills the buffer and makes sure a worker runs; Play or
 * StartOnce then starts the sound, and the ticks step the fade, refill the half not being played
 * and look for the end. Methods ending in Locked expect lock_ to be held. A worker is retired
 * under the lock but joined by JoinRetired with the lock free. While ready_ is true, buffer_ and
 * decoder_ are set, which the playing code relies on.
 */
#include "sound/sound_streamer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace Dix {

namespace {

using plat::audio::Succeeded;

// The streamer whose worker runs on this thread, if any.
thread_local const SoundStreamer* tCurrentWorker = nullptr;

constexpr uint32_t kDescSize = 36;

} // namespace

void SoundStreamer::WorkerControl::RequestStop()
{
    {
        // Setting the flag under the mutex closes the gap between the sleeper's test and its wait,
        // where the notification would be lost.
        std::lock_guard guard(mutex);
        stop = true;
    }
    wake.notify_all();
}

bool SoundStreamer::WorkerControl::SleepTick()
{
    std::unique_lock guard(mutex);
    // wait_for returns the predicate's value: true as soon as a stop is requested, false after a
    // full 100 ms, so the negation means carry on.
    return !wake.wait_for(guard, kTick, [this] { return stop.load(); });
}

SoundStreamer::SoundStreamer(WorkerMode mode)
    : mode_(mode)
{
    Reset();
}

SoundStreamer::~SoundStreamer()
{
    // The worker calls methods on this object, so it has to be gone before any member is torn
    // down.
    StopThread();
    std::lock_guard guard(lock_);
    ReleaseBufferLocked();
    if (device_)
        device_->Release();
}

bool SoundStreamer::OnWorkerThread() const
{
    return tCurrentWorker == this;
}

// ---- worker lifetime -------------------------------------------------------------

bool SoundStreamer::WorkerRunningLocked() const
{
    if (mode_ == WorkerMode::Manual)
        return manualWorker_;
    return control_ && !control_->stop;
}

bool SoundStreamer::StartWorkerLocked()
{
    if (mode_ == WorkerMode::Manual) {
        manualWorker_ = true;
        return true;
    }
    // worker_ must be empty before the assignment below, since assigning to a joinable std::thread
    // ends the program.
    RetireWorkerLocked();
    auto control = std::make_shared<WorkerControl>();
    try {
        // The thread gets its own reference to the control, which therefore outlives the
        // control_.reset() in RetireWorkerLocked.
        worker_ = std::thread(&SoundStreamer::ThreadProc, this, control);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "sound: cannot start a streaming thread: %s\n", e.what());
        return false;
    }
    control_ = std::move(control);
    return true;
}

// Asks the current worker to end and keeps its thread for a join outside the lock.
void SoundStreamer::RetireWorkerLocked()
{
    manualWorker_ = false;
    if (control_)
        control_->RequestStop();
    control_.reset();
    if (worker_.joinable())
        retired_.push_back(std::move(worker_));
}

void SoundStreamer::JoinRetired()
{
    // A thread cannot join itself. One retired during its own tick stays in retired_ until another
    // thread calls this.
    if (OnWorkerThread())
        return;
    std::vector<std::thread> ended;
    {
        // Taken out under the lock but joined without it: a worker waiting for lock_ to do its
        // tick would otherwise never end.
        std::lock_guard guard(lock_);
        ended.swap(retired_);
    }
    for (auto& t : ended)
        t.join();
}

void SoundStreamer::StopThread()
{
    {
        std::lock_guard guard(lock_);
        RetireWorkerLocked();
    }
    JoinRetired();
}

void SoundStreamer::ThreadProc(std::shared_ptr<WorkerControl> control)
{
    tCurrentWorker = this;
    while (!control->stop) {
        {
            std::lock_guard guard(lock_);
            // A stop may have come while this thread waited for the lock, and a successor may
            // already own the buffer.
            if (control->stop)
                break;
            TickLocked();
        }
        if (!control->SleepTick())
            break;
    }
    tCurrentWorker = nullptr;
}

// ---- reset and load --------------------------------------------------------------

void SoundStreamer::ReleaseBufferLocked()
{
    if (buffer_)
        buffer_->Release();
    buffer_.Reset(nullptr);
}

void SoundStreamer::ClearBookkeepingLocked()
{
    nextHalf_ = 0;
    endSeen_ = false;
    endRecorded_ = false;
    endOffset_ = 0;
    lastCursor_ = 0;
}

void SoundStreamer::ClearFieldsLocked()
{
    desc_ = {};
    format_ = {};
    ReleaseBufferLocked();
    ready_ = false;
    state_ = kStateIdle;
    fadeActive_ = false;
    fadeTarget_ = volume_ = fadeStep_ = 0;
    fadeOut_ = 0;
    fadeTicks_ = fadeTicksDone_ = 0;
    ClearBookkeepingLocked();
}

// A reset under the lock: the worker is asked to stop and joined once the lock is free
// (or, on the worker itself, simply ends after this tick).
void SoundStreamer::ResetLocked()
{
    RetireWorkerLocked();
    ClearFieldsLocked();
}

void SoundStreamer::Reset()
{
    StopThread();
    std::lock_guard guard(lock_);
    ClearFieldsLocked();
}

void SoundStreamer::SetDevice(const Com_ptr<plat::audio::Device>& device)
{
    std::lock_guard guard(lock_);
    if (device_.SharesWith(device))
        return;
    if (device_)
        device_->Release();
    device_ = device;
}

bool SoundStreamer::SetDecoder(const sp<PCMDecoder>& decoder)
{
    JoinRetired();
    bool ok;
    {
        std::lock_guard guard(lock_);
        ok = SetDecoderLocked(decoder);
    }
    JoinRetired();
    return ok;
}

bool SoundStreamer::SetDecoderLocked(const sp<PCMDecoder>& d)
{
    if (!device_ || !d || !d->IsReady()) {
        ready_ = false;
        return false;
    }
    ReleaseBufferLocked();
    desc_ = {};
    format_ = {};
    ready_ = false;
    fadeActive_ = false;
    fadeTarget_ = fadeStep_ = volume_ = 0;
    fadeOut_ = 0;
    loop_ = false;
    state_ = kStateStopped;
    if (!d->GetWaveFormat(format_))
        return false;
    // One second of sound, such as 176400 bytes for 16-bit stereo at 44100 Hz.
    desc_ = { kDescSize, kBufferFlags, format_.avgBytesPerSec, 0, &format_ };
    if (decoder_) {
        decoder_->Clear();
        decoder_.Clear();
    }
    decoder_ = d->Clone();
    // A clone whose stream cannot be opened would play silence for ever: a failed load.
    plat::audio::SoundBuffer* created = nullptr;
    if (!decoder_ || !decoder_->IsReady() || !Succeeded(device_->CreateSoundBuffer(desc_, &created))) {
        ResetLocked();
        return false;
    }
    buffer_.Reset(created);
    if (!PrefillLocked())
        return false;
    if (!WorkerRunningLocked() && !StartWorkerLocked()) {
        ResetLocked();
        return false;
    }
    ready_ = true;
    return true;
}

bool SoundStreamer::Prefill()
{
    bool ok;
    {
        std::lock_guard guard(lock_);
        ok = PrefillLocked();
    }
    JoinRetired();
    return ok;
}

bool SoundStreamer::PrefillLocked()
{
    if (!decoder_)
        return false;
    decoder_->Rewind();
    void* region = nullptr;
    uint32_t bytes = 0;
    if (!buffer_ || !Succeeded(buffer_->SetCurrentPosition(0))
        || !Succeeded(
            buffer_->Lock(0, 0, &region, &bytes, nullptr, nullptr, plat::audio::kLockEntireBuffer))) {
        ResetLocked();
        return false;
    }
    // Fills both halves at once. The count and the end flag are not asked for, so an end is first
    // noticed by a refill.
    decoder_->Decode(region, static_cast<int32_t>(bytes), nullptr, nullptr);
    buffer_->Unlock(region, bytes, nullptr, 0);
    ClearBookkeepingLocked();
    return true;
}

void SoundStreamer::StopAndRewind()
{
    {
        std::lock_guard guard(lock_);
        StopAndRewindLocked();
    }
    JoinRetired();
}

void SoundStreamer::StopForReload()
{
    std::lock_guard guard(lock_);
    if (ready_)
        StopLocked();
}

// A stop ends the fade too: a fade is only ever stepped while playing, so one left active
// on a stopped channel would keep the channel from being taken for good.
void SoundStreamer::StopLocked()
{
    state_ = kStateStopped;
    buffer_->Stop();
    fadeActive_ = false;
}

void SoundStreamer::StopAndRewindLocked()
{
    if (!ready_)
        return;
    StopLocked();
    PrefillLocked();
}

// ---- playing ---------------------------------------------------------------------

void SoundStreamer::ApplyVolumeLocked(float volume)
{
    const float clamped = std::clamp(volume, static_cast<float>(plat::audio::kVolumeMin), 0.0f);
    buffer_->SetVolume(static_cast<int32_t>(std::trunc(clamped)));
}

bool SoundStreamer::Play(int ticks, bool loop, bool fadeOut)
{
    std::lock_guard guard(lock_);
    // At least one tick keeps the division below valid. Over 30 ticks a fade-out steps by -3000 /
    // 30 = -100 and takes 3 seconds; 0 ticks becomes 1, with the whole change in the first tick.
    ticks = std::max(1, ticks);
    float change;
    if (fadeOut) {
        // A fade on a streamer that can never play would never end; there is nothing
        // to fade.
        if (!ready_)
            return true;
        volume_ = 0;
        fadeTarget_ = kFadeFloor;
        fadeOut_ = 1;
        change = kFadeFloor;
    } else {
        if (!ready_)
            return false;
        fadeTarget_ = 0;
        loop_ = loop;
        decoder_->SetLoop(loop);
        // The buffer loops even for a sound played once, as it is a ring that the refills keep
        // feeding; whether the sound repeats is the decoder's part.
        buffer_->Play(plat::audio::kPlayLooping);
        state_ = kStatePlaying;
        volume_ = kFadeFloor;
        fadeOut_ = 0;
        change = -kFadeFloor;
    }
    fadeStep_ = change / static_cast<float>(ticks);
    fadeTicks_ = ticks;
    fadeTicksDone_ = 0;
    ApplyVolumeLocked(volume_);
    fadeActive_ = true;
    return true;
}

void SoundStreamer::StartOnce()
{
    std::lock_guard guard(lock_);
    if (!ready_)
        return;
    loop_ = false;
    decoder_->SetLoop(false);
    buffer_->Play(plat::audio::kPlayLooping);
    state_ = kStatePlaying;
}

void SoundStreamer::Tick()
{
    {
        std::lock_guard guard(lock_);
        // In manual mode this test stands in for the thread: after a reset manualWorker_ is false
        // and ticking does nothing until the next load.
        if (WorkerRunningLocked())
            TickLocked();
    }
    JoinRetired();
}

void SoundStreamer::TickLocked()
{
    if (!ready_ || !buffer_)
        return;
    if (state_ == kStateStopped) {
        ClearBookkeepingLocked();
        return;
    }
    if (state_ != kStatePlaying)
        return;
    if (fadeActive_ && StepFadeLocked())
        return;
    // The refill comes first because it is what discovers the end that CheckEndLocked then waits
    // for.
    RefillLocked(CursorLocked());
    if (ready_)
        CheckEndLocked();
}

// True when a finished fade-out has stopped and rewound the sound, which ends the tick.
bool SoundStreamer::StepFadeLocked()
{
    volume_ += fadeStep_;
    ++fadeTicksDone_;
    ApplyVolumeLocked(volume_);
    const bool reached = fadeOut_ ? volume_ <= fadeTarget_ : volume_ >= fadeTarget_;
    // Counting ticks as well ends the fade on time when rounding in the summed steps leaves
    // volume_ just short of the target.
    if (!reached && fadeTicksDone_ < fadeTicks_)
        return false;
    volume_ = 0;
    ApplyVolumeLocked(fadeTarget_);
    fadeActive_ = false;
    if (!fadeOut_)
        return false;
    StopAndRewindLocked();
    return true;
}

uint32_t SoundStreamer::CursorLocked()
{
    uint32_t cursor = 0;
    buffer_->GetCurrentPosition(&cursor, nullptr);
    return cursor;
}

// Halves hold whole sample frames, so the second one starts on a frame boundary.
uint32_t SoundStreamer::HalfBytesLocked() const
{
    // The 1 avoids a division by zero before a format is loaded. With 22050 bytes of 2-byte
    // frames, half is 11025, rounded down to 11024, and the second half takes the other 11026.
    const uint32_t align = std::max<uint32_t>(1, format_.blockAlign);
    return desc_.bufferBytes / 2 / align * align;
}

void SoundStreamer::RefillLocked(uint32_t cursor)
{
    const uint32_t half = HalfBytesLocked();
    // nextHalf_ is filled once the cursor has moved into the other half. With 176400 bytes, a
    // cursor at 90000 lets bytes 0 to 88199 be rewritten. If the buffer cannot be locked,
    // nextHalf_ stays and the next tick tries again.
    if (nextHalf_ == 0 && cursor >= half) {
        if (FillRegionLocked(0, half))
            nextHalf_ = 1;
    } else if (nextHalf_ == 1 && cursor < half) {
        if (FillRegionLocked(half, desc_.bufferBytes - half))
            nextHalf_ = 0;
    }
}

bool SoundStreamer::FillRegionLocked(uint32_t offset, uint32_t count)
{
    void* region = nullptr;
    uint32_t bytes = 0;
    if (!Succeeded(buffer_->Lock(offset, count, &region, &bytes, nullptr, nullptr, 0)))
        return false;
    int32_t written = 0;
    bool end = false;
    decoder_->Decode(region, static_cast<int32_t>(bytes), &written, &end);
    buffer_->Unlock(region, bytes, nullptr, 0);
    endSeen_ = endSeen_ || end;
    // Only the first end is recorded: later refills hold what follows the end and must not move
    // the mark. If the refill at 88200 writes 1000 bytes before the end, endOffset_ is 89200.
    if (endSeen_ && !endRecorded_) {
        endOffset_ = offset + static_cast<uint32_t>(written);
        lastCursor_ = CursorLocked();
        endRecorded_ = true;
    }
    return true;
}

void SoundStreamer::CheckEndLocked()
{
    if (!endSeen_)
        return;
    const uint32_t cur = CursorLocked();
    const uint32_t last = lastCursor_;
    // Tests whether the end lies in the stretch played since the last look, which may wrap. A move
    // from 80000 to 97640 passes an end at 89200. An end at 176400, the buffer size, is no cursor
    // position, but a wrap from 170000 to 11240 passes it because endOffset_ >= last.
    const bool passed = (last <= cur && last <= endOffset_ && endOffset_ <= cur)
        || (cur < last && (endOffset_ >= last || endOffset_ <= cur));
    if (passed) {
        StopAndRewindLocked();
        return;
    }
    lastCursor_ = cur;
}

// ---- queries ---------------------------------------------------------------------

bool SoundStreamer::HasDevice()
{
    std::lock_guard guard(lock_);
    return static_cast<bool>(device_);
}

void SoundStreamer::SetBufferVolume(int32_t volume)
{
    std::lock_guard guard(lock_);
    // Goes straight to the buffer: volume_ does not change, and a running fade overwrites the
    // value on its next step.
    if (ready_)
        buffer_->SetVolume(volume);
}

int SoundStreamer::State()
{
    std::lock_guard guard(lock_);
    return state_;
}

bool SoundStreamer::FadeActive()
{
    std::lock_guard guard(lock_);
    return fadeActive_;
}

bool SoundStreamer::IsReady()
{
    std::lock_guard guard(lock_);
    return ready_;
}

bool SoundStreamer::IsLooping()
{
    std::lock_guard guard(lock_);
    return loop_;
}

float SoundStreamer::Volume()
{
    std::lock_guard guard(lock_);
    return volume_;
}

bool SoundStreamer::WorkerRunning()
{
    std::lock_guard guard(lock_);
    return WorkerRunningLocked();
}

plat::audio::SoundBuffer* SoundStreamer::Buffer()
{
    std::lock_guard guard(lock_);
    // The pointer is used outside the lock and is good only until the next load or reset releases
    // the buffer.
    return buffer_.get();
}

uint32_t SoundStreamer::HalfBytes()
{
    std::lock_guard guard(lock_);
    return HalfBytesLocked();
}

} // namespace Dix
