#pragma once

#include <cstdint>

// The scene of the quit task: it waits until no music plays and then stays; it never ends.
class cQuitScene {
public:
    // Always false.
    bool Update();
    // State 3 once no music channel is both busy and playing.
    void WaitForSounds();

    std::int32_t state = 2; // 2 waiting for the music, 3 for good
};
