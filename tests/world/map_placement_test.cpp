/*
 * Checks reading a map placement file, deciding which of its records may be placed, and writing it
 * back. A small writer in the test builds the bytes itself, sharing no code with the reader, so an
 * error in the reader can't cancel itself out. Those bytes are parsed straight from memory or
 * packed into an archive and loaded by name. A refused record stays in the parsed list with its
 * fault set, so the tests look separately at what was stored, what is placeable and what was
 * refused. The loading tests set the shared archive's index first and compare what is printed to
 * stderr.
 */
#include "core/archive.h"
#include "graphics/archive_fixture.h"
#include "world/map_placement.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A record as the test writes it, byte by byte and independently of the reader.
struct Raw {
    // The defaults describe a record that is accepted: a map model, row 0 of the stage table,
    // finite numbers. A test then changes only the fields it is about, and any refusal comes from
    // those.
    std::int32_t kind = kPlacementKindMap;
    std::int32_t index = 0;
    std::int32_t table = kTableChoiceStage;
    float position[4] = { 1, 2, 3, 1 };
    float rotation[4] = { 0, 0, 0, 1 };
    std::int32_t reserved = 0;
};

// Shifting picks the bytes by value, lowest first, so the output doesn't depend on the byte order
// of the machine: 0x01020304 gives 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The count, the records, then cut to `size` bytes when given.
std::vector<std::uint8_t> File(
    std::int32_t count, const std::vector<Raw>& records, std::size_t size = SIZE_MAX)
{
    std::vector<std::uint8_t> out;
    // The count is written as given and not taken from the list, which lets a case claim more,
    // fewer or negative records. The cast keeps the bits, so -1 becomes four FF bytes.
    Put32(out, static_cast<std::uint32_t>(count));
    // A record takes 12 bytes for its three integers, 16 for the position, 16 for the rotation and
    // 4 for the reserved field, 48 in all. With the count in front, the first record starts at
    // byte 4 and the second at byte 52.
    for (const Raw& r : records) {
        Put32(out, static_cast<std::uint32_t>(r.kind));
        Put32(out, static_cast<std::uint32_t>(r.index));
        Put32(out, static_cast<std::uint32_t>(r.table));
        for (const float f : r.position)
            Put32(out, std::bit_cast<std::uint32_t>(f));
        for (const float f : r.rotation)
            Put32(out, std::bit_cast<std::uint32_t>(f));
        Put32(out, static_cast<std::uint32_t>(r.reserved));
    }
    // This can only shorten. The default of SIZE_MAX is never below the real length, and without
    // the test a large size would pad the file with zeros.
    if (size < out.size())
        out.resize(size);
    return out;
}

Raw Map(std::int32_t table, std::int32_t index)
{
    Raw r;
    r.table = table;
    r.index = index;
    return r;
}

// Starts from a map record, so everything but the kind, table and index keeps its default.
Raw Of(std::int32_t kind, std::int32_t table, std::int32_t index)
{
    Raw r = Map(table, index);
    r.kind = kind;
    return r;
}

// The record comes in by value, so a shared one such as `good` stays unchanged. Y and z keep 2 and
// 3, which is why the refusal texts read like "(inf, 2, 3, 1)".
Raw WithPosition(Raw r, float x, float w = 1)
{
    r.position[0] = x;
    r.position[3] = w;
    return r;
}

// Yaw is the second rotation component, so a bad value shows up as "(0, -inf, 0, 1)".
Raw WithRotation(Raw r, float yaw)
{
    r.rotation[1] = yaw;
    return r;
}

MapPlacement Parse(const std::vector<std::uint8_t>& bytes)
{
    return ParseMapPlacement(bytes.data(), bytes.size());
}

// Gives the places in the file of the records that may be placed. Refused ones leave gaps instead
// of shifting later numbers: with records 1 and 3 refused out of five, the result is 0, 2, 4.
std::vector<std::int32_t> KeptNumbers(const MapPlacement& placement)
{
    std::vector<std::int32_t> numbers;
    for (const NumberedMapRecord& r : placement.records)
        if (r.Placeable())
            numbers.push_back(r.number);
    return numbers;
}

TEST(MapPlacementReader, ReadsEveryFieldLittleEndianAndWritesTheSameBytes)
{
    Raw r;
    r.kind = kPlacementKindChara;
    // The four bytes all differ, so a swapped byte order can't go unnoticed.
    r.index = 0x01020304;
    r.table = kTableChoiceChara;
    r.rotation[0] = 0.5f;
    r.rotation[1] = -3.25f;
    r.rotation[2] = 1e-3f;
    r.rotation[3] = 2;
    r.reserved = -7;
    const std::vector<std::uint8_t> bytes = File(1, { r });
    ASSERT_EQ(bytes.size(), 52u);
    // Byte 4 begins the kind and byte 8 the model index.
    EXPECT_EQ(bytes[4 + 4], 0x04); // the low byte first

    const MapPlacementRecord decoded = DecodeMapPlacementRecord(bytes.data() + 4);
    // Plain numbers are compared here, not the constants, so changing a constant's value breaks
    // the test instead of silently changing the file format.
    EXPECT_EQ(decoded.kind, 2);
    EXPECT_EQ(decoded.modelIndex, 0x01020304);
    EXPECT_EQ(decoded.tableChoice, 0);
    EXPECT_EQ(decoded.position.x, 1);
    EXPECT_EQ(decoded.position.y, 2);
    EXPECT_EQ(decoded.position.z, 3);
    EXPECT_EQ(decoded.position.w, 1);
    EXPECT_EQ(decoded.rotation.x, 0.5f);
    EXPECT_EQ(decoded.rotation.y, -3.25f);
    EXPECT_EQ(decoded.rotation.z, 1e-3f);
    EXPECT_EQ(decoded.rotation.w, 2);
    // The reserved field has to survive too, or the re-encoded bytes below would differ.
    EXPECT_EQ(decoded.reserved, -7);
    EXPECT_EQ(EncodeMapPlacement(1, { decoded }), bytes);
}

// Bytes are compared because floats would mislead: a NaN never equals itself, and -0 equals 0 even
// if its sign was lost.
TEST(MapPlacementReader, EncodingKeepsTheBitsOfEveryFloat)
{
    Raw r;
    r.position[0] = std::bit_cast<float>(0x7FC01234u); // a NaN with a payload
    r.position[1] = -0.0f;
    r.position[2] = std::bit_cast<float>(0x00000001u); // the smallest subnormal
    r.rotation[3] = kInf;
    const std::vector<std::uint8_t> bytes = File(1, { r });
    EXPECT_EQ(EncodeMapPlacement(1, { DecodeMapPlacementRecord(bytes.data() + 4) }), bytes);
}

// A record of -1 marks a complaint about the file as a whole, otherwise it is the record's place
// in the file. The text need only be the start of the message.
struct Refusal {
    std::int32_t record;
    const char* text;
};

struct MalformedCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> kept;
    std::vector<Refusal> refusals;
};

// Each file, the records it places and what it refuses, in file order.
std::vector<MalformedCase> MalformedCases()
{
    // Row 7 lies well inside the 38 stage rows, so this record is accepted wherever it appears
    // whole. In the truncated case the file is cut to 4 + 96 + 20 = 120 bytes: two whole records
    // fit, the last 20 bytes are dropped, and both whole ones are still placed.
    const Raw good = Map(kTableChoiceStage, 7);
    return {
        { "empty", {}, {},
            { { -1, "is 0 bytes long, shorter than its 4-byte record count; nothing is placed" } } },
        { "shorter than the count", { 1, 0, 0 }, {},
            { { -1, "is 3 bytes long, shorter than its 4-byte record count; nothing is placed" } } },
        { "no records", File(0, {}), {}, {} },
        { "negative count", File(-1, { good }), {},
            { { -1, "has the negative record count -1; nothing is placed" } } },
        { "absurd count", File(INT32_MAX, { good }), { 0 },
            { { -1, "counts 2147483647 records but its 52 bytes hold 1 whole ones; only those are read" } } },
        { "truncated in the last record", File(3, { good, good, good }, 4 + 48 * 2 + 20), { 0, 1 },
            { { -1, "counts 3 records but its 120 bytes hold 2 whole ones; only those are read" } } },
        { "claims more than it holds", File(5, { good, good }), { 0, 1 },
            { { -1, "counts 5 records but its 100 bytes hold 2 whole ones; only those are read" } } },
        { "holds more than it claims", File(1, { good, Of(9, 9, 9) }), { 0 }, {} },
        { "kinds", File(3, { Of(3, kTableChoiceChara, 0), Of(-1, kTableChoiceStage, 0), Of(2, 0, 55) }),
            { 2 },
            { { 0, "kind 3 is none of 0 (map model), 1 (player) and 2 (character); the record is refused" },
                { 1,
                    "kind -1 is none of 0 (map model), 1 (player) and 2 (character); the record is "
                    "refused" } } },
        { "table choices", File(4, { Map(2, 0), Map(5, 0), Map(-1, 0), Map(kTableChoiceWeapon, 0) }), { 3 },
            { { 0,
                  "table choice 2 is none of 0 (character models), 1 (trigger sphere), 3 (stage models) and "
                  "4 "
                  "(weapon); the record is refused" },
                { 1, "table choice 5 is none" }, { 2, "table choice -1 is none" } } },
        { "map model indices at the table ends",
            File(6,
                { Map(kTableChoiceStage, 37), Map(kTableChoiceStage, 38), Map(kTableChoiceChara, 55),
                    Map(kTableChoiceChara, 56), Map(kTableChoiceWeapon, 1), Map(kTableChoiceStage, -1) }),
            { 0, 2 },
            { { 1,
                  "model index 38 lies outside the 38 rows of the stage model table; the record is refused" },
                { 3, "model index 56 lies outside the 56 rows of the character model table" },
                { 4, "model index 1 lies outside the 1 rows of the weapon model table" },
                { 5, "model index -1 lies outside the 38 rows of the stage model table" } } },
        // The player's index is not read, and a character's is settled when it is placed.
        { "player and character indices wait for placing",
            File(2, { Of(kPlacementKindPlayer, kTableChoiceChara, 999), Of(kPlacementKindChara, 0, -5) }),
            { 0, 1 }, {} },
        // A sphere reads only its position.
        { "spheres",
            File(2,
                { WithRotation(Of(7, kTableChoiceSphere, 999), kNan),
                    WithPosition(Of(kPlacementKindMap, kTableChoiceSphere, 0), kInf) }),
            { 0 }, { { 1, "position (inf, 2, 3, 1) is not finite; the record is refused" } } },
        { "positions and rotations",
            File(4,
                { WithPosition(good, kNan), WithPosition(good, 0, kInf), WithRotation(good, -kInf),
                    WithRotation(good, 1e30f) }),
            { 3 },
            { { 0, "position (nan, 2, 3, 1) is not finite" }, { 1, "position (0, 2, 3, inf) is not finite" },
                { 2, "rotation (0, -inf, 0, 1) is not finite" } } },
        { "good records around bad ones",
            File(5, { good, Of(5, 0, 0), good, WithPosition(good, kNan), Of(kPlacementKindPlayer, 0, 0) }),
            { 0, 2, 4 }, { { 1, "kind 5" }, { 3, "position (nan" } } },
    };
}

TEST(MapPlacementReader, MalformedFilesPlaceTheirSoundRecordsAndRefuseTheRest)
{
    for (const MalformedCase& c : MalformedCases()) {
        // Names the case in each failure message, since all the cases share these few checks.
        SCOPED_TRACE(c.what);
        const MapPlacement placement = Parse(c.bytes);
        EXPECT_EQ(KeptNumbers(placement), c.kept);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(placement.refusals.size(), c.refusals.size());
        for (std::size_t i = 0; i < c.refusals.size(); ++i) {
            EXPECT_EQ(placement.refusals[i].record, c.refusals[i].record);
            EXPECT_TRUE(placement.refusals[i].text.starts_with(c.refusals[i].text))
                << placement.refusals[i].text;
        }
    }
}

// Refusing a record marks it but neither drops nor alters it, so the unknown kind 7 can still be
// read back, and the list index of the player after it still matches its number.
TEST(MapPlacementReader, EveryRecordIsKeptAsStoredWithItsFault)
{
    Raw player = WithRotation(Of(kPlacementKindPlayer, kTableChoiceChara, 1), 1.5f);
    player.position[0] = 100;
    const MapPlacement placement = Parse(File(2, { Of(7, 0, 0), player }));
    ASSERT_EQ(placement.records.size(), 2u);
    EXPECT_EQ(placement.records[0].fault, MapRecordFault::Kind);
    EXPECT_EQ(placement.records[0].record.kind, 7);
    const MapPlacementRecord& r = placement.records[1].record;
    EXPECT_EQ(placement.records[1].number, 1);
    EXPECT_EQ(placement.records[1].fault, MapRecordFault::None);
    EXPECT_EQ(r.kind, kPlacementKindPlayer);
    EXPECT_EQ(r.position.x, 100);
    EXPECT_EQ(r.rotation.y, 1.5f);
}

// The buffer is exactly the file: a reader that looked past it would trip the address sanitizer.
TEST(MapPlacementReader, ReadsNothingPastTheBytes)
{
    // Runs through each length from 0 to 100 bytes, the whole two-record file, so the cut falls
    // once at every byte of the count and of both records.
    for (std::size_t size = 0; size <= 4 + 48 * 2; ++size) {
        const std::vector<std::uint8_t> whole
            = File(2, { Map(kTableChoiceStage, 0), Map(kTableChoiceStage, 1) });
        // A heap block of exactly this size ends where the file does, while a shortened vector
        // could keep spare capacity that hides an overrun. For length 0 one byte is allocated, but
        // the parser is still told 0.
        const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size == 0 ? 1 : size]);
        std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size), exact.get());
        const MapPlacement placement = ParseMapPlacement(exact.get(), size);
        // Lengths under 4 are handled apart because the unsigned subtraction would wrap to a huge
        // number. Otherwise only whole records count: 99 bytes give (99 - 4) / 48 = 1, and 100
        // give 2.
        EXPECT_EQ(placement.records.size(), size < 4 ? 0 : (size - 4) / 48) << size;
    }
}

TEST(MapPlacementReader, PlacedModelIndexIsCheckedAgainstTheRecordsTable)
{
    // The record's own index of 999 is out of range on purpose. The check must use the index
    // passed beside it and take only the table from the record; the weapon table has one row, so 0
    // passes and 1 fails.
    const MapPlacementRecord weaponPlayer { kPlacementKindPlayer, 999, kTableChoiceWeapon, { 0, 0, 0, 1 },
        { 0, 0, 0, 1 }, 0 };
    EXPECT_EQ(CheckPlacedModelIndex(weaponPlayer, 0), MapRecordFault::None);
    EXPECT_EQ(CheckPlacedModelIndex(weaponPlayer, 1), MapRecordFault::ModelIndex);

    const NumberedMapRecord numbered { 4, weaponPlayer };
    testing::internal::CaptureStderr();
    // Both calls share one capture, so the single expected line also proves that an accepted index
    // prints nothing.
    EXPECT_TRUE(AcceptPlacedModelIndex("map/x.dat", numbered, 0));
    EXPECT_FALSE(AcceptPlacedModelIndex("map/x.dat", numbered, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "map placement \"map/x.dat\": record 4: model index 1 lies outside the 1 rows of the weapon model "
        "table;"
        " the record is refused\n");
}

TEST(MapPlacementLoad, ReportsEachRefusalNamingTheFileAndTheRecord)
{
    // The file claims four records and holds three, 4 + 3 * 48 = 148 bytes. Record 0 is sound,
    // record 1 names row 40 of 38, and record 2 has an unknown table.
    const auto folder = graphicstest::FolderWithArchive({
        { "map/bad.dat", File(4, { Map(kTableChoiceStage, 0), Map(kTableChoiceStage, 40), Map(9, 0) }) },
    });
    // The loads below take no archive argument and go by this shared state, so it is set before
    // them.
    GetArchive().archiveIndex = 0;
    testing::internal::CaptureStderr();
    const MapPlacement placement = LoadMapPlacement("map/bad.dat");
    const MapPlacement missing = LoadMapPlacement("map/none.dat");
    // The order matters as well: the complaint about the whole file comes first, then the records
    // in file order, then the missing file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "map placement \"map/bad.dat\": counts 4 records but its 148 bytes hold 3 whole ones; only those are "
        "read\n"
        "map placement \"map/bad.dat\": record 1: model index 40 lies outside the 38 rows of the stage model "
        "table; the record is refused\n"
        "map placement \"map/bad.dat\": record 2: table choice 9 is none of 0 (character models), 1 (trigger "
        "sphere), 3 (stage models) and 4 (weapon); the record is refused\n"
        "map placement \"map/none.dat\": is not in the archive, or is empty; nothing is placed\n");
    EXPECT_EQ(KeptNumbers(placement), std::vector<std::int32_t> { 0 });
    EXPECT_TRUE(missing.records.empty());
}

// The demo arena, as the build compiles and packs it.
TEST(MapPlacementLoad, TheDemoArenaLoadsWholeAndNamesModelsOfTheArchive)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The data path below is relative, so the working directory, which belongs to the whole
    // process, must be moved first.
    std::filesystem::current_path(VALNERIA_BUILD_DIR "/game");
    ASSERT_TRUE(std::filesystem::exists("data/Data1.dat")) << "build the game_data target first";
    GetArchive().archiveIndex = 0;
    testing::internal::CaptureStderr();
    const MapPlacement arena = LoadMapPlacement("map/arena.dat");
    // Each refusal prints a line, so silence means that no record was refused.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Stops here on a wrong count, since records up to index 6 are read next.
    ASSERT_EQ(arena.records.size(), 7u);
    EXPECT_EQ(arena.records[0].record.kind, kPlacementKindMap);
    EXPECT_EQ(arena.records[1].record.kind, kPlacementKindPlayer);
    EXPECT_EQ(arena.records[6].record.tableChoice, kTableChoiceSphere);
    // A player record's index isn't read, so its two model files are listed by hand and the loop
    // adds nothing for it.
    std::vector<const char*> files { kCharaModelTable[0].file, kCharaModelTable[1].file }; // the player's
    for (const NumberedMapRecord& r : arena.records) {
        // The table is tested as well as the kind because a trigger sphere names no model, and its
        // index must not be used as a row.
        if (r.record.kind == kPlacementKindMap && r.record.tableChoice == kTableChoiceStage)
            files.push_back(kStageModelTable[r.record.modelIndex].file);
        else if (r.record.kind == kPlacementKindChara)
            files.push_back(kCharaModelTable[r.record.modelIndex].file);
    }
    // The two player files plus five from the records; a record of an unexpected sort would change
    // the sum.
    EXPECT_EQ(files.size(), 7u);
    for (const char* file : files) {
        ArchiveEntry entry;
        std::int32_t at = 0;
        GetArchive().FindEntry(entry, file, at);
        // A file counts as present when its entry has a size above 0. Checking on after a failure
        // lists all the absent files in one run.
        EXPECT_GT(entry.size, 0) << file;
    }
    std::filesystem::current_path(previous);
}

} // namespace
