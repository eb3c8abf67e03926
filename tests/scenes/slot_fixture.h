/*
 * Gives slot file tests an expected layout that does not depend on the encoder they test.
 * SlotFieldTable lists the file's byte ranges with their offsets, and each row can produce its
 * field's bytes from a SaveSlotFile through the Put overloads. DistinctSlotFile supplies a file
 * whose values differ from one another, so that a swapped or shifted field shows up in a
 * comparison. Hex turns bytes into readable messages, and EverySlotFile takes a snapshot of the
 * slots on disk for comparing before and after.
 */
#pragma once

#include "scenes/slot_file.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Slot files for the tests: one whose every field holds a value of its own, and the table
// of where each field lies in the file.
namespace slottest {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first whatever the machine's own order: 1000, or 0x3E8, becomes E8 03 00 00.
// The cast to unsigned makes the shift work on the plain bit pattern of a negative number.
inline void Put(Bytes& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline void Put(Bytes& out, float v)
{
    // Keeps the exact bits, so NaN and infinity can be compared too; 1.0f is 0x3F800000 and
    // becomes 00 00 80 3F.
    Put(out, std::bit_cast<std::int32_t>(v));
}

inline void Put(Bytes& out, const dx::Vec3& v)
{
    for (float f : { v.x, v.y, v.z })
        Put(out, f);
}

inline void Put(Bytes& out, const dx::Vec4& v)
{
    for (float f : { v.x, v.y, v.z, v.w })
        Put(out, f);
}

inline void Put(Bytes& out, const dx::Matrix& m)
{
    // Row by row, so m[r][c] lies 16 * r + 4 * c bytes in; m[2][3] is at 44.
    for (const auto& row : m.m)
        for (float f : row)
            Put(out, f);
}

inline void Put(Bytes& out, const char (&text)[kScriptNameBytes])
{
    // Taking the array by reference keeps its length, so all 260 bytes are written, including
    // those after the terminator.
    out.insert(out.end(), text, text + kScriptNameBytes);
}

// One field: its name, where it lies, and its value as the file holds it; reserved bytes
// and gaps hold 0 in every file written.
struct FieldRow {
    std::string name;
    std::size_t offset;
    // Has to equal the number of bytes the function below returns; Field does not check it, and
    // the tests cut slices of this size to compare with them.
    std::size_t size;
    std::function<Bytes(const SaveSlotFile&)> bytes;
    // Set for ranges that decoding skips and encoding fills with 0; tests expect zeros there
    // whatever the file held before.
    bool reserved = false;
};

template <class Get> FieldRow Field(std::string name, std::size_t offset, std::size_t size, Get get)
{
    // The return type of get selects the Put overload, and so the encoding. get is copied into the
    // row because the row outlives this call.
    return { std::move(name), offset, size, [get](const SaveSlotFile& f) {
                Bytes out;
                Put(out, get(f));
                return out;
            } };
}

// Reserved bytes and gaps: always 0.
inline FieldRow Zeros(std::string name, std::size_t offset, std::size_t size)
{
    return { std::move(name), offset, size, [size](const SaveSlotFile&) { return Bytes(size, 0); }, true };
}

inline void AddCamera(std::vector<FieldRow>& rows, int k, std::size_t at)
{
    const std::string c = "camera" + std::to_string(k) + ".";
    // Returns a reference to avoid copying a whole camera for each field. The rows below capture
    // this lambda by value, as they are used after AddCamera has returned.
    auto camera = [k](const SaveSlotFile& f) -> const SavedCamera& { return f.data.cameras[k]; };
    rows.push_back(Field(c + "position", at, 16, [=](const SaveSlotFile& f) { return camera(f).position; }));
    rows.push_back(
        Field(c + "rotation", at + 16, 16, [=](const SaveSlotFile& f) { return camera(f).rotation; }));
    rows.push_back(Field(
        c + "rotationMatrix", at + 32, 64, [=](const SaveSlotFile& f) { return camera(f).rotationMatrix; }));
    rows.push_back(Field(c + "eye", at + 96, 12, [=](const SaveSlotFile& f) { return camera(f).eye; }));
    rows.push_back(
        Field(c + "lookAt", at + 108, 12, [=](const SaveSlotFile& f) { return camera(f).lookAt; }));
    rows.push_back(Field(c + "up", at + 120, 12, [=](const SaveSlotFile& f) { return camera(f).up; }));
    // The three vectors end at 132, and the gap takes the view matrix to 144, a multiple of 16.
    rows.push_back(Zeros(c + "gapAfterUp", at + 132, 12));
    rows.push_back(Field(c + "view", at + 144, 64, [=](const SaveSlotFile& f) { return camera(f).view; }));
    rows.push_back(
        Field(c + "projection", at + 208, 64, [=](const SaveSlotFile& f) { return camera(f).projection; }));
    rows.push_back(
        Field(c + "farPlane", at + 272, 4, [=](const SaveSlotFile& f) { return camera(f).farPlane; }));
    // Brings the camera to 288 bytes, so the second one starts at 576 + 288 = 864 and the quests
    // at 1152.
    rows.push_back(Zeros(c + "gapAfterFarPlane", at + 276, 12));
}

// Every byte of a slot file, field by field, at the offsets the format fixes.
inline std::vector<FieldRow> SlotFieldTable()
{
    // Rows are added in file order and each starts where the one before ends, which is what lets
    // the tests cover the whole file. The two name getters state an array reference as their
    // return type; without it the array would decay to a pointer and lose its length.
    std::vector<FieldRow> rows = {
        Field("header.levelIndex", 0, 4, [](const SaveSlotFile& f) { return f.header.levelIndex; }),
        Field("header.questsCleared", 4, 4, [](const SaveSlotFile& f) { return f.header.questsCleared; }),
        Field("header.minute", 8, 4, [](const SaveSlotFile& f) { return f.header.minute; }),
        Field("header.hour", 12, 4, [](const SaveSlotFile& f) { return f.header.hour; }),
        Field("header.day", 16, 4, [](const SaveSlotFile& f) { return f.header.day; }),
        Field("header.month", 20, 4, [](const SaveSlotFile& f) { return f.header.month; }),
        Field("header.year", 24, 4, [](const SaveSlotFile& f) { return f.header.year; }),
        Zeros("header.reserved", 28, 4),
        Field("data.resumePosition", 32, 4, [](const SaveSlotFile& f) { return f.data.resumePosition; }),
        Field("data.questIndex", 36, 4, [](const SaveSlotFile& f) { return f.data.questIndex; }),
        Field("data.loadedFlag", 40, 4, [](const SaveSlotFile& f) { return f.data.loadedFlag; }),
        Field("data.talkCharaIndex", 44, 4, [](const SaveSlotFile& f) { return f.data.talkCharaIndex; }),
        Field("data.mainScriptName", 48, 260,
            [](const SaveSlotFile& f) -> const char(&)[kScriptNameBytes] { return f.data.mainScriptName; }),
        Field("data.talkScriptName", 308, 260,
            [](const SaveSlotFile& f) -> const char(&)[kScriptNameBytes] { return f.data.talkScriptName; }),
        Zeros("data.reserved", 568, 8),
    };
    AddCamera(rows, 0, 576);
    AddCamera(rows, 1, 864);
    // Same order as the values array in the getter below, since k indexes both. Each quest takes
    // 16 bytes: playCount of quest 5 is at 1152 + 80 + 8 = 1240.
    const char* questFields[] = { "clearCount", "newFlag", "playCount", "unlocked" };
    for (int q = 0; q < kQuestSlotCount; ++q)
        for (int k = 0; k < 4; ++k)
            rows.push_back(Field("quest" + std::to_string(q) + "." + questFields[k], 1152 + 16 * q + 4 * k, 4,
                [q, k](const SaveSlotFile& f) {
                    const QuestProgress& p = f.data.quests[q];
                    const std::int32_t values[4] = { p.clearCount, p.newFlag, p.playCount, p.unlocked };
                    return values[k];
                }));
    // The two flag tables take 800 bytes each, from 2752 and 3552, stored row by row. t, r and c
    // are captured by value, because the loops have moved on by the time a getter runs.
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < kFlagTableRows; ++r)
            for (int c = 0; c < kFlagTableColumns; ++c)
                rows.push_back(Field(std::string(t == 0 ? "flagA" : "flagB") + "[" + std::to_string(r) + "]["
                        + std::to_string(c) + "]",
                    (t == 0 ? 2752 : 3552) + 4 * (kFlagTableColumns * r + c), 4,
                    [t, r, c](const SaveSlotFile& f) {
                        return (t == 0 ? f.data.flagTableA : f.data.flagTableB)[r][c];
                    }));
    for (int e = 0; e < kEquipmentCount; ++e)
        rows.push_back(Field("data.equipmentLevel" + std::to_string(e), 4352 + 4 * e, 4,
            [e](const SaveSlotFile& f) { return f.data.equipmentLevels[e]; }));
    rows.push_back(Zeros("data.reservedTail", 4364, 4));
    // Kept apart from the first list so that it can be appended after the rows made by the loops,
    // keeping the table in file order.
    const std::vector<FieldRow> status = {
        Field("status.levelIndex", 4368, 4, [](const SaveSlotFile& f) { return f.status.levelIndex; }),
        Field("status.hp", 4372, 4, [](const SaveSlotFile& f) { return f.status.hp; }),
        Field("status.maxHp", 4376, 4, [](const SaveSlotFile& f) { return f.status.maxHp; }),
        Field("status.sp", 4380, 4, [](const SaveSlotFile& f) { return f.status.sp; }),
        Field("status.maxSp", 4384, 4, [](const SaveSlotFile& f) { return f.status.maxSp; }),
        Field("status.gold", 4388, 4, [](const SaveSlotFile& f) { return f.status.gold; }),
        Field("status.savedPosition", 4392, 16, [](const SaveSlotFile& f) { return f.status.savedPosition; }),
        Field("status.savedRotation", 4408, 16, [](const SaveSlotFile& f) { return f.status.savedRotation; }),
        Field("status.livePosition", 4424, 16, [](const SaveSlotFile& f) { return f.status.livePosition; }),
        Field("status.liveRotation", 4440, 16, [](const SaveSlotFile& f) { return f.status.liveRotation; }),
        Field("status.liveCentre", 4456, 16, [](const SaveSlotFile& f) { return f.status.liveCentre; }),
        Field("status.exp", 4472, 4, [](const SaveSlotFile& f) { return f.status.exp; }),
        Field("status.attack", 4476, 4, [](const SaveSlotFile& f) { return f.status.attack; }),
        Field("status.defence", 4480, 4, [](const SaveSlotFile& f) { return f.status.defence; }),
        Zeros("reservedTail", 4484, 12),
    };
    rows.insert(rows.end(), status.begin(), status.end());
    return rows;
}

// A slot file whose every stored value is its own (every word a different number, the
// names different bytes up to their last one), and one that loads unchanged: the level
// in 0-99, the quest on the board, the floats finite, the equipment levels not negative.
inline SaveSlotFile DistinctSlotFile()
{
    // One counter feeds both integers and floats, so no number is handed out twice.
    std::int32_t next = 1000;
    auto i = [&next] { return next++; };
    // A quarter is exact in binary at this size, so rounding cannot make two values equal.
    auto f = [&next] { return static_cast<float>(next++) + 0.25f; };
    // Braces evaluate their items from left to right, so x, y and z get rising values.
    auto v3 = [&f] { return dx::Vec3 { f(), f(), f() }; };
    auto v4 = [&f] { return dx::Vec4 { f(), f(), f(), f() }; };
    auto m = [&f] {
        dx::Matrix out;
        for (auto& row : out.m)
            for (float& value : row)
                value = f();
        return out;
    };
    SaveSlotFile file;
    // The level is fixed at 41 here and in the status, as the running numbers from 1000 would be
    // refused by a load.
    file.header = { 41, i(), i(), i(), i(), i(), i() };
    ProgressData& d = file.data;
    d.resumePosition = i();
    d.questIndex = 27;
    d.loadedFlag = i();
    d.talkCharaIndex = i();
    // Stops one short to leave the last byte as the terminator; a load would otherwise change the
    // name. The alphabet repeats every 26 letters, so the last one written, at k = 258, is 'Y'.
    for (int k = 0; k < kScriptNameBytes - 1; ++k) {
        d.mainScriptName[k] = static_cast<char>('A' + k % 26);
        d.talkScriptName[k] = static_cast<char>('a' + k % 26);
    }
    for (SavedCamera& c : d.cameras) {
        c.position = v4();
        c.rotation = v4();
        c.rotationMatrix = m();
        c.eye = v3();
        c.lookAt = v3();
        c.up = v3();
        c.view = m();
        c.projection = m();
        c.farPlane = f();
    }
    for (QuestProgress& q : d.quests)
        q = { i(), i(), i(), i() };
    for (auto* table : { &d.flagTableA, &d.flagTableB })
        for (auto& row : *table)
            for (std::int32_t& flag : row)
                flag = -i();
    // Positive, unlike the flags above, because a load replaces a negative equipment level with 0.
    // Large levels are kept.
    for (std::int32_t& level : d.equipmentLevels)
        level = i();
    PlayerStatus& s = file.status;
    s.levelIndex = 41;
    s.hp = i();
    s.maxHp = i();
    s.sp = i();
    s.maxSp = i();
    // Negative, so that the sign is tested in the status as well.
    s.gold = -i();
    for (dx::Vec4* v :
        { &s.savedPosition, &s.savedRotation, &s.livePosition, &s.liveRotation, &s.liveCentre })
        *v = v4();
    s.exp = i();
    s.attack = i();
    s.defence = i();
    return file;
}

// The bytes in hexadecimal, for messages and for dumps between processes.
inline std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High half first, so 0x3e reads "3e", and two characters per byte keep positions easy to
        // count.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Every slot's file in the working folder, slot 1 first; empty for a slot without one.
inline std::vector<Bytes> EverySlotFile()
{
    std::vector<Bytes> slots;
    for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
        // The path is relative, so the caller's working folder decides which slots are read. Slot
        // n ends up at index n - 1.
        const std::string path = SlotFilePath(slot);
        slots.push_back(std::filesystem::exists(path) ? testsupport::readFile(path) : Bytes {});
    }
    return slots;
}

} // namespace slottest
