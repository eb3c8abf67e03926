#pragma once

inline constexpr int kEquipmentLevelCount = 11;
inline constexpr int kTopEquipmentLevel = 10;

// What one equipment level gives the player.
struct PlayerLevelRow {
    float swingTime; // seconds of each swing: 1 - 0.04 L
    float damageFactor; // of the special attack: 1 + 0.15 L
    float criticalRate; // percent: 2 + 2.8 L
};

// Indexed by a level 0 to 10.
extern const PlayerLevelRow kPlayerLevelRows[kEquipmentLevelCount];
