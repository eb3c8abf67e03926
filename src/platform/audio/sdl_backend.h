#pragma once

#include "platform/audio/backend.h"

#include <cstdint>

namespace plat::audio {

// Output through SDL audio at 44.1 kHz stereo 16-bit. Any driver SDL opens counts,
// its dummy and disk drivers included.
class SdlBackend : public Backend {
public:
    ~SdlBackend() override;
    bool Start(std::shared_ptr<Mixer> mixer) override;
    void Stop() override;

private:
    static void Callback(void* self, uint8_t* stream, int length);

    std::shared_ptr<Mixer> mixer_;
    uint32_t device_ = 0;
    bool subsystemUp_ = false;
};

} // namespace plat::audio
