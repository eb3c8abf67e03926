#pragma once

#include <memory>

namespace plat::audio {

class Mixer;

// Where the mix goes: a real output device, or a test that pulls frames itself.
class Backend {
public:
    virtual ~Backend() = default;
    // Starts feeding the mixer's output to the device; false when no device opens.
    virtual bool Start(std::shared_ptr<Mixer> mixer) = 0;
    // Stops output; after it returns the mixer is no longer called.
    virtual void Stop() = 0;
};

} // namespace plat::audio
