/*
 * Changes the player's gold, EXP and level within fixed bounds and works out the story stage from
 * the quests cleared. ApplyLevelStats picks its table row by status.levelIndex, so the index has
 * to be set before that call, both in Reset and in AddExp. The single record is built, and so
 * reset, by the first call of GetProgressRecord.
 */
#include "world/progress_record.h"

#include "content/growth_tables.h"
#include "world/effect_list.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b)
{
    std::int64_t sum = std::int64_t { a } + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

struct StageStep {
    int questsCleared;
    int stage;
};

// GetStage looks for an equal count, not the nearest lower one: 9 cleared quests give stage 3,
// while 6 match no row and give 0.
constexpr StageStep kStageSteps[] = {
    { 4, 1 },
    { 5, 2 },
    { 9, 3 },
    { 10, 4 },
    { 14, 5 },
    { 15, 6 },
    { 19, 7 },
    { 20, 8 },
    { 24, 9 },
    { 25, 10 },
    { 29, 11 },
    { 30, 12 },
    { 34, 13 },
    { 35, 14 },
    { 36, 15 },
    { 37, 16 },
    { 38, 17 },
    { 39, 18 },
    { 40, 19 },
};

} // namespace

std::int32_t GoldAfterAdding(std::int32_t gold, std::int64_t amount)
{
    // The sum is formed in 64 bits before it is clamped, so 999990 + 20 ends at 999999.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(gold + amount, std::numeric_limits<std::int32_t>::min(), kGoldLimit));
}

void ProgressRecord::Reset()
{
    baseTintColour = { 255, 255, 255, 255 };
    tintColour = baseTintColour;
    tintSwitch = 0;
    secondFlag = 0;
    remainingTargets = 0;
    killCount = 0;
    lastWord = 0;
    status.Reset();
    data.Reset();
    ApplyLevelStats();
}

bool ProgressRecord::ApplyLevelStats()
{
    if (!IsLevelIndex(status.levelIndex))
        return false;
    const LevelStatsRow& row = kLevelStats[status.levelIndex];
    status.maxHp = row.maxHp;
    status.maxSp = row.maxSp;
    status.attack = row.attack;
    status.defence = row.defence;
    return true;
}

int ProgressRecord::CountQuestsCleared() const
{
    return static_cast<int>(std::count_if(data.quests, data.quests + kQuestsInUse,
        [](const QuestProgress& quest) { return quest.clearCount != 0; }));
}

int ProgressRecord::GetStage() const
{
    int cleared = CountQuestsCleared();
    for (const StageStep& step : kStageSteps) {
        if (step.questsCleared == cleared)
            return step.stage;
    }
    return 0;
}

void ProgressRecord::AddGold(std::int32_t amount)
{
    status.gold = GoldAfterAdding(status.gold, amount);
}

bool ProgressRecord::AddExp(std::int32_t amount)
{
    status.exp = SaturatingAdd(status.exp, amount);
    int level = status.levelIndex;
    // The index is checked before it is used to read the threshold. EXP is kept, not spent, and
    // one call gains one level at most: an amount that passes two thresholds leaves the second
    // level to the next call.
    if (!IsLevelIndex(level) || level >= kTopLevelIndex || status.exp < kExpThresholds[level])
        return false;
    SpawnEffect(kEffectLevelUp, LevelUpEffectPosition());
    status.levelIndex = level + 1;
    ApplyLevelStats();
    return true;
}

dx::Vec4 ProgressRecord::LevelUpEffectPosition() const
{
    dx::Vec4 position = status.liveCentre;
    position.y += 15.0f;
    return position;
}

ProgressRecord& GetProgressRecord()
{
    static ProgressRecord record;
    return record;
}

ModelTint ReadProgressModelTint()
{
    const ProgressRecord& record = GetProgressRecord();
    return ModelTint { record.tintColour, record.tintSwitch != 0, record.secondFlag != 0 };
}
