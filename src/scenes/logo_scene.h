#pragma once

#include "ui/obj2d.h"

#include <cstdint>

struct TextureHandle;

// The logo screen: "sys/logo.png" centred, faded in from black, held, faded out to black.
// Its end always starts the title.
class cLogoScene {
public:
    static constexpr int kPriority = 4000;
    // Frames of the hold after the fade-in: the counter is checked before it counts up, so
    // the hold ends on the frame on which it was already past this value.
    static constexpr std::int32_t kHoldLimit = 120;

    cLogoScene() = default;
    // Starts the title, then lets go of the sprite and the texture.
    ~cLogoScene();
    cLogoScene(const cLogoScene&) = delete;
    cLogoScene& operator=(const cLogoScene&) = delete;

    // One step by state; true once the logo has ended (state 6).
    bool Update();

    // State 1 becomes 2 once the fade overlay is idle (the title waits the same way).
    static void WaitFadeIn(std::int32_t& state);

    std::int32_t state = 0; // 0 to 6
    cObj2D logo;
    TextureHandle* logoTexture = nullptr;
    std::int32_t holdCounter = 0;

private:
    void Setup();
    void Hold();
    void StartFadeOut();
    void WaitFadeOut();
};
