#pragma once

#include "platform/audio/backend.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

// A backend without a device: the caller renders frames when it likes, so time is
// simply the number of frames rendered.
class ManualBackend : public Backend {
public:
    bool Start(std::shared_ptr<Mixer> mixer) override;
    void Stop() override;

    // Mixes the next frames (interleaved stereo); silence once stopped.
    std::vector<int16_t> Render(int frames);
    uint64_t FramesRendered() const { return framesRendered_; }

private:
    std::mutex mutex_;
    std::shared_ptr<Mixer> mixer_;
    uint64_t framesRendered_ = 0;
};

} // namespace plat::audio
