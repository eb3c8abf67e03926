#pragma once

#include "graphics/obj3d.h"
#include "graphics/particle.h"
#include "graphics/popup3d.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <memory>
#include <vector>

// The battle effect types.
enum EffectType : std::int32_t {
    kEffectSlashHit = 0, // a character other than the player hit
    kEffectSlashHit2 = 1, // the player hit
    kEffectHitNumber = 2,
    kEffectDamageNumber = 3, // damage to the player
    kEffectCriticalNumber = 4,
    kEffectSpark = 5,
    kEffectBanish = 6, // a monster's death
    kEffectExpText = 7,
    kEffectLevelUp = 8,
    kEffectPowerUp = 9, // a coin picked up
    kEffectGoldText = 10,
};

inline constexpr int kEffectQuads = 10;
inline constexpr int kEffectEmitters = 10;

// One short-lived effect of combat or progress at a world position: slash quads, a damage
// number, a text pop-up and spark bursts, set up by its type; a member the type does not set
// up is never created. Its sound plays when it starts. Stepped once a frame until its life
// has run out and its children have finished.
class cEffect {
public:
    cEffect() = default;
    cEffect(const cEffect&) = delete;
    cEffect& operator=(const cEffect&) = delete;

    // Takes the graphics manager's device and the position, then sets up the type; a type
    // outside 0 to 10 sets up nothing (and ends after its first step).
    void Init(std::int32_t type, const dx::Vec4& at);
    // One frame; true when finished. While the delay runs everything stays hidden and the
    // life does not count down.
    bool Update();

    std::vector<std::unique_ptr<cEffect>> children;
    std::int32_t delay = 0; // frames before the effect shows
    std::int32_t life = 0; // frames left once shown
    std::int32_t value = 0; // what numbers and texts show
    dx::Vec4 position { 0, 0, 0, 1 };
    gpu::Device* device = nullptr;
    cObj3D quads[kEffectQuads]; // quads 1 and 2 are used
    cDamageNumber3D number;
    cTextPopup3D text;
    cParticle emitters[kEffectEmitters]; // emitter 1 is used

private:
    void InitSlashHit();
    void InitSlashHit2();
    void InitHitNumber();
    void InitDamageNumber();
    void InitCriticalNumber();
    void InitSpark();
    void InitBanish();
    void InitExpText();
    void InitLevelUp();
    void InitPowerUp();
    void InitGoldText();

    void SetUpSlashQuad(int index, const char* textureName, std::uint32_t argb, float roll, float startX,
        float startY, float endX, float endY);
    void SetUpSparkBurst(std::int32_t type);
    void SetUpNumber(bool coloured, std::uint32_t argb);
    void SetUpText(const char* format, bool coloured, std::uint32_t argb);
    void Hide();
    void StepChildren();
};
