#pragma once

#include <cstdint>

// The numbers of one character: hit and skill points, attack and defence, the rewards of
// its death, the player's equipment levels with what they give, and the bookkeeping of
// attacks. Monsters take their numbers from the enemy table, the player from the progress
// record; every other field keeps its default.
struct CharaStatus {
    std::int32_t level = 0; // compared by the player's write-back; never changed
    std::int32_t hp = 45; // may fall below 0
    std::int32_t sp = 10;
    std::int32_t maxHp = 45;
    std::int32_t maxSp = 10;
    std::int32_t attack = 20;
    std::int32_t defence = 5;
    std::int32_t expReward = 5;
    std::int32_t goldReward = 3;
    std::int32_t criticalLevel = 0; // equipment levels, 0 to 10
    std::int32_t skillLevel = 0;
    std::int32_t speedLevel = 0;
    float damageFactor = 1.0f; // multiplies a special attack's damage
    std::int32_t attackSerial = -1; // the attacker's current swing; -1 for characters that never swing
    std::int32_t lastHitSerial = -1; // the swing that last damaged this character
    std::uint8_t criticalFlag = 0; // set on the defender by a critical hit
    std::uint8_t specialFlag = 0; // set on the attacker during a special attack
    float criticalRate = 0.0f; // percent

    // Every field back to its default.
    void Reset() { *this = CharaStatus {}; }

    // The change of this (the defender's) HP when the attacker hits: 0 or negative. A
    // critical hit sets this status's critical flag. Draws from the run-time generator once
    // for the critical roll (only with a critical rate above 0 and no special attack) and once
    // for the spread (unless the hit was critical).
    std::int32_t ComputeDamage(const CharaStatus& attacker);
};
