#pragma once

#include "platform/os/clock.h"

#include <cstdint>

namespace graphicstest {

// A millisecond clock that only moves when told (or by `stepPerReading` at every reading);
// installed for its lifetime.
class FakeClock {
public:
    explicit FakeClock(uint32_t start, uint32_t stepPerReading = 0)
        : now_(start)
        , step_(stepPerReading)
    {
        plat::SetClockSource({ [this] { return now_ += step_; }, [this](uint32_t ms) { now_ += ms; } });
    }
    ~FakeClock() { plat::ResetClockSource(); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(uint32_t ms) { now_ = ms; }
    void Advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_;
    uint32_t step_;
};

} // namespace graphicstest
