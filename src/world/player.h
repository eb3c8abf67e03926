#pragma once

#include "graphics/model_data.h"
#include "platform/d3dx/math.h"
#include "world/chara.h"

#include <cstdint>

struct ShaderEffect;

// The player's model frames that carry the sword and its trail.
inline constexpr const char* kHandJoint = "handend2_XM_Joint";
inline constexpr const char* kSwordTipJoint = "topend_Joint";
inline constexpr const char* kSwordBaseJoint = "top_Joint";

inline constexpr std::uint32_t kSwingTrailColour = 0xFF1F96FFu;
inline constexpr std::uint32_t kSpecialTrailColour = 0xFFFF4C5Bu;

// The player's return to its saved state (state 11, the scripted-motion state of other
// characters).
inline constexpr std::int32_t kStatePlayerRestore = kStatePlayMotion;

// The player's motions beyond those of every character.
enum PlayerMotion : std::int32_t {
    kMotionSwing1 = 6,
    kMotionSwing2 = 7,
    kMotionSwing3 = 8,
    kMotionSpecial = 9,
};

// The hero: a character with its own update, a three-swing combo with the sword, a special
// attack paid with SP, longer invincibility after a hit and no death fade. Its numbers live
// in the progress record: it loads them from there and writes HP, SP and where it stands
// back every frame.
class cPlayer : public cChara {
public:
    // The character's construction, then LoadStats.
    cPlayer();
    ~cPlayer() override;

    void Update() override;
    // From idle or walking, the first swing; during a swing, a request for the next one.
    void Attack() override;
    void Land() override;
    void DoAttack() override;
    // No serial check; 30 invincible frames.
    void TakeDamage(const dx::Vec4& direction) override;
    void DoFlinch() override;
    void DoGetUp() override;
    // The player does not fade out: the quest flow handles its death.
    void DoDeath() override { }

    void DoAttack2();
    void DoAttack3();
    void DoSpecial();

    // Gives the player its sword (once): the model on the player's device, its box, the
    // effect link when given, and its trail.
    void AttachSword(cModelData* model, const ShaderEffect* effectLink);
    // HP, SP, attack and defence from the progress record's status, the equipment levels
    // (0 to 10) and what they give.
    void LoadStats();
    // HP, SP, position, rotation and centre into the progress record; LoadStats again when the
    // record's level index differs from the status level. Nothing in state 14.
    void StoreStats();
    // The special attack, when the skill level is above 0, SP covers its cost (skill level + 2)
    // and the state is idle, walking or a swing.
    void StartSpecial();
    // A turn over the default frames, with TurnTo's refusals.
    void TurnToward(const dx::Vec4& targetRotation);
    void StartMove(std::int32_t frames, std::int32_t delay, const dx::Vec4& to);

    // Set when the field placed the player in quest mode, where a fall out of the world is
    // a death (see FallOutOfWorld).
    std::uint8_t inQuestField = 0;

private:
    void Dispatch();
    void UpdateSword();
    void StartSwing(std::int32_t swingState);
    // Step 0 sets the swing up; later steps follow its lunge. True in the set-up frame.
    bool StepSwingSetUp(std::int32_t swingState);
    // Chains the next swing when the request came in time.
    void CheckCombo(std::int32_t next);
    void EndSwing();
    void CountAttackSerial();
    void ReportMissingJoints() const;
    // Past the world's limits: a death in a quest field, back to the spawn point elsewhere.
    void FallOutOfWorld();
};
