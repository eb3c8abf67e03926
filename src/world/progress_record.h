#pragma once

#include "graphics/model_tint.h"
#include "platform/d3dx/math.h"
#include "world/progress_data.h"

#include <cstdint>

inline constexpr std::int32_t kGoldLimit = 999999;

// gold + amount, at most kGoldLimit; no lower bound but the int32 range. The amount is
// 64-bit so that a subtraction can pass any int32 negated.
std::int32_t GoldAfterAdding(std::int32_t gold, std::int64_t amount);

// The player's progress over a whole run: model tint, the counters of the current quest,
// the player's status and the stored story and quest state. One instance, reached through
// GetProgressRecord; scripts, screens and characters read and write its fields directly.
struct ProgressRecord {
    dx::Vec4 tintColour; // R, G, B, A in 0 to 255; tints the models while the switch is on
    dx::Vec4 baseTintColour; // copied into the tint colour by Reset
    std::uint8_t tintSwitch = 0;
    std::uint8_t secondFlag = 0; // white models take the tint too while this or the switch is on
    std::int32_t remainingTargets = 0; // target monsters still alive in the current quest
    std::int32_t killCount = 0;
    PlayerStatus status;
    ProgressData data;
    std::int32_t lastWord = 0;

    // A new game.
    ProgressRecord() { Reset(); }
    ProgressRecord(const ProgressRecord&) = delete;
    ProgressRecord& operator=(const ProgressRecord&) = delete;

    // A new game: white tint, cleared counters, reset status and data, the level-1 statistics.
    void Reset();
    // Maximum HP, maximum SP, attack and defence from the level table row of the level index;
    // HP and SP stay. False, and nothing changes, for a level index outside the table.
    bool ApplyLevelStats();
    // Quests 0 to 39 with a non-zero clear count.
    int CountQuestsCleared() const;
    // The story stage (0 to 19) that the count of cleared quests stands for.
    int GetStage() const;
    void AddGold(std::int32_t amount);
    // Adds EXP; when it reaches the threshold of the level index (below the top index), rises
    // one level and takes that level's statistics, without refilling HP or SP. True when a
    // level was gained, and the level-up effect is spawned at LevelUpEffectPosition.
    bool AddExp(std::int32_t amount);
    // The live centre point raised by 15.
    dx::Vec4 LevelUpEffectPosition() const;
};

ProgressRecord& GetProgressRecord();

// The models' tint as the progress record holds it; start-up installs it as the model
// draws' tint reader.
ModelTint ReadProgressModelTint();
