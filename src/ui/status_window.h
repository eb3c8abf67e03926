#pragma once

#include "ui/char_layer.h"
#include "ui/gmes.h"
#include "ui/number_sprite2d.h"

#include <cstdint>

struct PlayerStatus;
struct TextureHandle;

// The field scene's status display in the top-left corner: a panel with level and gold, an
// HP and an SP gauge whose bars follow the current values, and under each bar the current and
// the maximum value around a slash. It reads the player's status every frame and slides in
// and out as a whole. The owner binds it to the player's status (the one in the progress
// record), calls Setup once, Update every frame, and writes kSlideInRequested or
// kSlideOutRequested into `state` to show or hide it.
class cStatusWindow {
public:
    enum State : std::int32_t {
        kIdle,
        kSlideInRequested,
        kSlidingIn,
        kSlideOutRequested,
    };
    enum Layer : int {
        kPanel,
        kHpFrame,
        kSpFrame,
        kHpBar,
        kSpBar,
        kLayerCount,
    };
    enum Counter : int {
        kLevelCounter,
        kGoldCounter,
        kHpCounter,
        kHpMaxCounter,
        kSpCounter,
        kSpMaxCounter,
        kCounterCount,
    };
    static constexpr int kPanelPriority = 9000;
    static constexpr int kCounterPriority = 9005; // counter k: + k
    static constexpr int kSlashPriority = 9010;

    explicit cStatusWindow(const PlayerStatus& player)
        : player_(&player)
    {
    }
    // Gives the four images back to the texture manager (they stay loaded while sprites use
    // them), then releases every sprite.
    ~cStatusWindow();
    cStatusWindow(const cStatusWindow&) = delete;
    cStatusWindow& operator=(const cStatusWindow&) = delete;

    // Builds the panel (shown), the gauges (hidden), the hidden counters and slashes, takes
    // the current values and requests the slide-in.
    void Setup();
    // Copies the values from the player's status into the counters and the bar widths.
    void Refresh();
    // One frame; nothing before Setup.
    void Update();

    std::int32_t state = kIdle;
    float origin[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    TextureHandle* panelImage = nullptr; // "sys/statusWindow.png"
    TextureHandle* frameImage = nullptr; // "sys/statusgage.png"
    TextureHandle* hpBarImage = nullptr; // "sys/hpgage.png"
    TextureHandle* spBarImage = nullptr; // "sys/spgage.png"
    cCharLayer layers[kLayerCount];
    float homes[kLayerCount][4] = {};
    cNumberSprite2D counters[kCounterCount];
    cGMes slashes[2]; // under the HP bar and under the SP bar
    std::int32_t shownLevel = 0;
    std::int32_t level = 0;
    std::int32_t hp = 0;
    std::int32_t maxHp = 0;
    std::int32_t sp = 0;
    std::int32_t maxSp = 0;
    std::int32_t gold = 0;

private:
    struct Gauge;

    void BuildGauge(int k);
    void PlaceMaxCounter(int k);
    void SetBarWidth(int k, std::int32_t value, std::int32_t maximum);
    void StartSlideIn();
    void StartSlideOut();
    Gauge GaugeOf(int k) const;

    const PlayerStatus* player_;
    bool setUp_ = false;
    std::int32_t placedMaxDigits_[2] = {}; // digits the maximum counters were placed for
};
