#pragma once

#include "platform/d3dx/math.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct Camera;

// The player's numbers as kept with the progress. The layout below is fixed: the save slot
// files (scenes/slot_file.h) store these fields at the same offsets.
struct PlayerStatus {
    std::int32_t levelIndex = 0; // 0 is level 1
    std::int32_t hp = 45;
    std::int32_t maxHp = 45;
    std::int32_t sp = 10;
    std::int32_t maxSp = 10;
    std::int32_t gold = 100; // at most 999999, no lower bound
    dx::Vec4 savedPosition { 0, 0, 0, 1 }; // stored by the field scene before a save
    dx::Vec4 savedRotation { 0, 0, 0, 1 };
    dx::Vec4 livePosition { 0, 0, 0, 1 }; // written by the player every frame
    dx::Vec4 liveRotation { 0, 0, 0, 1 };
    dx::Vec4 liveCentre { 0, 0, 0, 1 };
    std::int32_t exp = 0; // cumulative
    std::int32_t attack = 0;
    std::int32_t defence = 0;

    // The defaults above.
    void Reset() { *this = PlayerStatus {}; }
};

// The leading part of a camera record as it lies in memory: rig, rotation matrix and view
// points, then view, projection and far plane. The two gaps are never copied and stay 0.
struct SavedCamera {
    dx::Vec4 position { 0, 0, 0, 1 };
    dx::Vec4 rotation { 0, 0, 0, 1 };
    dx::Matrix rotationMatrix = dx::Matrix::Identity();
    dx::Vec3 eye;
    dx::Vec3 lookAt;
    dx::Vec3 up;
    std::uint8_t gapAfterUp[12] = {};
    dx::Matrix view;
    dx::Matrix projection;
    float farPlane = 4000.0f;
    std::uint8_t gapAfterFarPlane[12] = {};
};

// A camera's leading part (up to and including the far plane) into a saved camera, and back
// into a camera; the gaps stay 0 and the camera's active flag is not touched.
SavedCamera SaveCamera(const Camera& camera);
void RestoreCamera(const SavedCamera& saved, Camera& camera);

// One quest's record; quests 0 to 39 are in use.
struct QuestProgress {
    std::int32_t clearCount = 0;
    std::int32_t newFlag = 0;
    std::int32_t playCount = 0;
    std::int32_t unlocked = 0;
};

inline constexpr int kQuestSlotCount = 100;
inline constexpr int kQuestsInUse = 40;
inline constexpr int kFlagTableRows = 10;
inline constexpr int kFlagTableColumns = 20;
inline constexpr int kEquipmentCount = 3;
inline constexpr int kScriptNameBytes = 260;

// The story and quest state that scripts and screens keep; the save slot files store its
// fields at the offsets below. Default construction gives the reset state: every byte 0 but
// the cameras' rig vectors, rotation matrices and far planes.
struct ProgressData {
    std::int32_t resumePosition = 0; // statement offset of the script to resume
    std::int32_t questIndex = 0;
    std::int32_t loadedFlag = 0; // 1 after a slot load
    std::int32_t talkCharaIndex = 0; // field character list index of the interrupted talk
    char mainScriptName[kScriptNameBytes] = {};
    char talkScriptName[kScriptNameBytes] = {};
    std::uint8_t reserved[8] = {};
    SavedCamera cameras[2];
    QuestProgress quests[kQuestSlotCount];
    std::int32_t flagTableA[kFlagTableRows][kFlagTableColumns] = {};
    std::int32_t flagTableB[kFlagTableRows][kFlagTableColumns] = {};
    std::int32_t equipmentLevels[kEquipmentCount] = {}; // damage factor, motion speed, critical rate
    std::uint8_t reservedTail[4] = {}; // never copied; stays 0

    void Reset() { *this = ProgressData {}; }
};

inline constexpr std::size_t kPlayerStatusBytes = 116;
inline constexpr std::size_t kProgressDataBytes = 4336;

static_assert(std::is_trivially_copyable_v<PlayerStatus> && std::is_standard_layout_v<PlayerStatus>);
static_assert(std::is_trivially_copyable_v<ProgressData> && std::is_standard_layout_v<ProgressData>);

static_assert(sizeof(PlayerStatus) == kPlayerStatusBytes);
static_assert(offsetof(PlayerStatus, levelIndex) == 0);
static_assert(offsetof(PlayerStatus, hp) == 4);
static_assert(offsetof(PlayerStatus, maxHp) == 8);
static_assert(offsetof(PlayerStatus, sp) == 12);
static_assert(offsetof(PlayerStatus, maxSp) == 16);
static_assert(offsetof(PlayerStatus, gold) == 20);
static_assert(offsetof(PlayerStatus, savedPosition) == 24);
static_assert(offsetof(PlayerStatus, savedRotation) == 40);
static_assert(offsetof(PlayerStatus, livePosition) == 56);
static_assert(offsetof(PlayerStatus, liveRotation) == 72);
static_assert(offsetof(PlayerStatus, liveCentre) == 88);
static_assert(offsetof(PlayerStatus, exp) == 104);
static_assert(offsetof(PlayerStatus, attack) == 108);
static_assert(offsetof(PlayerStatus, defence) == 112);

static_assert(sizeof(SavedCamera) == 288);
static_assert(offsetof(SavedCamera, rotationMatrix) == 32);
static_assert(offsetof(SavedCamera, eye) == 96);
static_assert(offsetof(SavedCamera, up) == 120);
static_assert(offsetof(SavedCamera, gapAfterUp) == 132);
static_assert(offsetof(SavedCamera, view) == 144);
static_assert(offsetof(SavedCamera, projection) == 208);
static_assert(offsetof(SavedCamera, farPlane) == 272);
static_assert(offsetof(SavedCamera, gapAfterFarPlane) == 276);

static_assert(sizeof(QuestProgress) == 16);

static_assert(sizeof(ProgressData) == kProgressDataBytes);
static_assert(offsetof(ProgressData, resumePosition) == 0);
static_assert(offsetof(ProgressData, questIndex) == 4);
static_assert(offsetof(ProgressData, loadedFlag) == 8);
static_assert(offsetof(ProgressData, talkCharaIndex) == 12);
static_assert(offsetof(ProgressData, mainScriptName) == 16);
static_assert(offsetof(ProgressData, talkScriptName) == 276);
static_assert(offsetof(ProgressData, reserved) == 536);
static_assert(offsetof(ProgressData, cameras) == 544);
static_assert(offsetof(ProgressData, quests) == 1120);
static_assert(offsetof(ProgressData, flagTableA) == 2720);
static_assert(offsetof(ProgressData, flagTableB) == 3520);
static_assert(offsetof(ProgressData, equipmentLevels) == 4320);
static_assert(offsetof(ProgressData, reservedTail) == 4332);
