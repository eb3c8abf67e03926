#pragma once

#include "world/progress_data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The save slot files "save/SAV001.DAT" to "save/SAV050.DAT": a short header for the slot's
// caption, then the player's ProgressData and PlayerStatus. Every field is written and read
// one by one, little-endian, at its fixed offset (docs/save-files.md has the whole layout).
inline constexpr int kSaveSlotCount = 50;
inline constexpr std::size_t kSlotFileBytes = 4496;
// What the scan reads: the seven header words.
inline constexpr std::size_t kSlotHeaderBytes = 28;
// A file shorter than this (header, data and status) cannot be loaded.
inline constexpr std::size_t kSlotLoadableBytes = 4484;
inline constexpr std::size_t kSlotDataOffset = 32;
inline constexpr std::size_t kSlotStatusOffset = kSlotDataOffset + kProgressDataBytes;
static_assert(kSlotStatusOffset + kPlayerStatusBytes == kSlotLoadableBytes);

// The caption words: what the slot holds and when it was saved (local time).
struct ProgressRecord;
namespace plat {
struct LocalTime;
} // namespace plat

struct SlotHeader {
    std::int32_t levelIndex = 0; // 0 is level 1
    std::int32_t questsCleared = 0;
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;
    std::int32_t month = 0; // 1 to 12
    std::int32_t year = 0; // four digits
};

// A slot file in memory.
struct SaveSlotFile {
    SlotHeader header;
    ProgressData data;
    PlayerStatus status;
};

using SlotFileBytes = std::array<std::uint8_t, kSlotFileBytes>;

// The file of the record's progress saved at `time`: its level and cleared quests in the
// header, its data and status whole.
SaveSlotFile MakeSaveSlotFile(const ProgressRecord& record, const plat::LocalTime& time);

// The file's bytes; the reserved words and the camera gaps are 0.
SlotFileBytes EncodeSlotFile(const SaveSlotFile& file);
// Every field from its offset; the reserved bytes are not read.
void DecodeSlotFile(std::span<const std::uint8_t, kSlotFileBytes> bytes, SaveSlotFile& file);
SlotHeader DecodeSlotHeader(std::span<const std::uint8_t, kSlotHeaderBytes> bytes);

// "save/SAV%03d.DAT" of slot 1 to 50.
std::string SlotFilePath(int slot);

// The header of the slot's file; false when there is no file or it is shorter than the
// header. Nothing past the header is read.
bool ReadSlotHeader(int slot, SlotHeader& header);

// The slot's file, made safe to use. False, with the reason on stderr, when it cannot be
// read, is shorter than kSlotLoadableBytes or holds a level index outside 0-99 (in its
// header or its status). Bytes past the record are never read. Values that the game would
// take as indices, names or geometry are mended, each change reported on stderr: a quest
// index outside the board's 0-39 becomes 0, a script name without its terminator is cut at
// its last byte, a saved camera or a player vector with a value that is not finite is
// reset, a negative equipment level becomes 0.
bool ReadSlotFile(int slot, SaveSlotFile& file);

// Writes the slot's file so that it is never lost: the bytes go to a temporary file in
// save/ (created when missing), which is flushed to the disk and then renamed over the
// slot's file. On failure the old file stays as it was, the temporary file is removed and
// the reason is on stderr; false.
bool WriteSlotFile(int slot, const SaveSlotFile& file);

// The order of the newest slot: ((month x 100 + year + day) x 100 + hour) x 100 + minute.
// Within a year it orders by month, day, hour and minute; the year is added, not scaled,
// so a December save counts as newer than a January save of the next year. Taken in 64
// bits, so any stored values give a defined key.
std::int64_t SlotRecencyKey(const SlotHeader& header);
