#pragma once

#include "ui/char_layer.h"

#include <cstdint>

struct TextureHandle;

// The field scene's quest announcements (start, cleared, failed): the screen dims, a band
// slides in from the right, the message slides in over it, holds for about a second, and
// everything slides and fades out again. The owner loads the images once, asks for a banner
// and steps it every frame; the banner has finished when `state` is back to kIdle. A request
// made while a banner runs is dropped.
class cBattleInfo {
public:
    enum Kind : int {
        kQuestStart,
        kQuestCleared,
        kQuestFailed,
        kKindCount,
    };
    enum State : std::int32_t {
        kIdle,
        kRequested,
        kBandIn,
        kMessageIn,
        kMessageOut,
        kBandOut,
    };
    static constexpr int kBackdropPriority = 11999;
    static constexpr int kBandPriority = 12000;
    static constexpr int kMessagePriority = 12001;

    cBattleInfo() = default;
    // Gives the four images back to the texture manager (they stay loaded while sprites use
    // them), then releases every sprite.
    ~cBattleInfo();
    cBattleInfo(const cBattleInfo&) = delete;
    cBattleInfo& operator=(const cBattleInfo&) = delete;

    // Loads the images and builds the hidden backdrop, band and message, centred.
    void LoadImages();
    // Starts the banner of that kind; cleared and failed fade the music out and play their
    // jingle. Ignored unless idle.
    void ShowBanner(int kind);
    // One frame.
    void Update();

    std::int32_t holdCounter = 0;
    TextureHandle* images[1 + kKindCount] = {}; // the band, then the message of each kind
    cCharLayer band;
    cCharLayer message;
    float homes[2][4] = { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } }; // band, message
    cCharLayer backdrop;
    std::int32_t state = kIdle;

private:
    void SwitchMessageImage(TextureHandle* image);
    void CentreMessage();
    void BandIn();
    void MessageIn();
    void HoldThenMessageOut();
    void BandOut();
};
