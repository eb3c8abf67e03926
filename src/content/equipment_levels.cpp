/*
 * Writes out the level formulas as constants: level 5 gives 0.8 s swings, 1.75 times special
 * damage and 16 percent criticals.
 */
#include "content/equipment_levels.h"

const PlayerLevelRow kPlayerLevelRows[kEquipmentLevelCount] = {
    { 1.0f, 1.0f, 2.0f },
    { 0.96f, 1.15f, 4.8f },
    { 0.92f, 1.3f, 7.6f },
    { 0.88f, 1.45f, 10.4f },
    { 0.84f, 1.6f, 13.2f },
    { 0.8f, 1.75f, 16.0f },
    { 0.76f, 1.9f, 18.8f },
    { 0.72f, 2.05f, 21.6f },
    { 0.68f, 2.2f, 24.4f },
    { 0.64f, 2.35f, 27.2f },
    { 0.6f, 2.5f, 30.0f },
};
