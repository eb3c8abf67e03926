/*
 * Turns the bytes of a placement file into checked records, and records back into bytes. Loading
 * fetches the archive member, limits the record count to what the bytes hold, decodes and checks
 * each record, and prints the collected refusals once parsing is done. Faulty records stay in the
 * list with their fault, so numbers and order match the file. The model index of a player or
 * character is checked in a second step, when the placer knows which one it will use. Encoding
 * checks nothing, so it can also write files that parsing refuses.
 */
#include "world/map_placement.h"

#include "core/archive.h"
#include "core/little_endian.h"
#include "platform/text/cp932.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Three int32 fields fill bytes 0 to 11 and each vector takes 16, so 12 + 16 = 28 and 28 + 16 =
// 44; the int32 there ends at 48, the record size.
constexpr int kPositionOffset = 12;
constexpr int kRotationOffset = 28;
constexpr int kReservedOffset = 44;

dx::Vec4 ReadVec4(const std::uint8_t* bytes)
{
    return { ReadLittleEndianFloat(bytes), ReadLittleEndianFloat(bytes + 4), ReadLittleEndianFloat(bytes + 8),
        ReadLittleEndianFloat(bytes + 12) };
}

void WriteVec4(std::uint8_t* bytes, const dx::Vec4& v)
{
    WriteLittleEndianFloat(bytes, v.x);
    WriteLittleEndianFloat(bytes + 4, v.y);
    WriteLittleEndianFloat(bytes + 8, v.z);
    WriteLittleEndianFloat(bytes + 12, v.w);
}

bool IsFinite(const dx::Vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments from the second on against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Cuts longer text at 255 characters and always terminates it.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string DescribeVec4(const char* what, const dx::Vec4& v)
{
    return Format("%s (%g, %g, %g, %g) is not finite", what, v.x, v.y, v.z, v.w);
}

// The model index is passed separately because the refused one may be the placer's choice and not
// the record's own. Callers pass a real fault; None would leave only the closing words.
std::string DescribeFault(const MapPlacementRecord& record, std::int32_t modelIndex, MapRecordFault fault)
{
    std::string text;
    switch (fault) {
    case MapRecordFault::None:
        break;
    case MapRecordFault::Kind:
        text = Format("kind %d is none of 0 (map model), 1 (player) and 2 (character)", record.kind);
        break;
    case MapRecordFault::TableChoice:
        text = Format("table choice %d is none of 0 (character models), 1 (trigger sphere), 3 (stage models)"
                      " and 4 (weapon)",
            record.tableChoice);
        break;
    case MapRecordFault::ModelIndex:
        text = Format("model index %d lies outside the %d rows of the %s table", modelIndex,
            ModelTableRows(record.tableChoice), ModelTableName(record.tableChoice));
        break;
    case MapRecordFault::Position:
        text = DescribeVec4("position", record.position);
        break;
    case MapRecordFault::Rotation:
        text = DescribeVec4("rotation", record.rotation);
        break;
    }
    return text + "; the record is refused";
}

} // namespace

void ReportMapPlacementRefusal(const char* name, const MapPlacementRefusal& refusal)
{
    const std::string utf8Name = plat::Cp932ToUtf8(name);
    if (refusal.record < 0)
        std::fprintf(stderr, "map placement \"%s\": %s\n", utf8Name.c_str(), refusal.text.c_str());
    else
        std::fprintf(stderr, "map placement \"%s\": record %d: %s\n", utf8Name.c_str(), refusal.record,
            refusal.text.c_str());
}

// Reads 48 bytes without a check of its own; ParseMapPlacement hands it only records that lie
// whole within the file.
MapPlacementRecord DecodeMapPlacementRecord(const std::uint8_t* bytes)
{
    MapPlacementRecord record;
    record.kind = ReadLittleEndianInt32(bytes);
    record.modelIndex = ReadLittleEndianInt32(bytes + 4);
    record.tableChoice = ReadLittleEndianInt32(bytes + 8);
    record.position = ReadVec4(bytes + kPositionOffset);
    record.rotation = ReadVec4(bytes + kRotationOffset);
    record.reserved = ReadLittleEndianInt32(bytes + kReservedOffset);
    return record;
}

// Mirrors DecodeMapPlacementRecord field for field, so a layout change has to be made in both. The
// reserved value is written back, and a decoded record encodes to the same fields.
void EncodeMapPlacementRecord(const MapPlacementRecord& record, std::uint8_t* bytes)
{
    WriteLittleEndianInt32(bytes, record.kind);
    WriteLittleEndianInt32(bytes + 4, record.modelIndex);
    WriteLittleEndianInt32(bytes + 8, record.tableChoice);
    WriteVec4(bytes + kPositionOffset, record.position);
    WriteVec4(bytes + kRotationOffset, record.rotation);
    WriteLittleEndianInt32(bytes + kReservedOffset, record.reserved);
}

std::vector<std::uint8_t> EncodeMapPlacement(
    std::int32_t count, const std::vector<MapPlacementRecord>& records)
{
    // Sized by the records and not by the count: two records give 4 + 48 * 2 = 100 bytes, with the
    // second starting at 52, whatever count is written.
    std::vector<std::uint8_t> bytes(kMapPlacementCountSize + kMapPlacementRecordSize * records.size());
    WriteLittleEndianInt32(bytes.data(), count);
    for (std::size_t i = 0; i < records.size(); ++i)
        EncodeMapPlacementRecord(
            records[i], bytes.data() + kMapPlacementCountSize + kMapPlacementRecordSize * i);
    return bytes;
}

// Returns the first fault found, so the order of the tests decides which one is reported for a
// record with several.
MapRecordFault CheckMapPlacementRecord(const MapPlacementRecord& record)
{
    // Comes before the kind test, so a trigger sphere passes with any kind, model index or
    // rotation.
    if (record.tableChoice == kTableChoiceSphere)
        return IsFinite(record.position) ? MapRecordFault::None : MapRecordFault::Position;
    if (!IsPlacementKind(record.kind))
        return MapRecordFault::Kind;
    if (!IsPlacementTableChoice(record.tableChoice))
        return MapRecordFault::TableChoice;
    if (!IsFinite(record.position))
        return MapRecordFault::Position;
    if (!IsFinite(record.rotation))
        return MapRecordFault::Rotation;
    // Only a map model is settled here; a player or character passes even with an index outside
    // its table.
    if (record.kind == kPlacementKindMap)
        return CheckPlacedModelIndex(record, record.modelIndex);
    return MapRecordFault::None;
}

MapRecordFault CheckPlacedModelIndex(const MapPlacementRecord& record, std::int32_t modelIndex)
{
    return IsModelTableRow(record.tableChoice, modelIndex) ? MapRecordFault::None
                                                           : MapRecordFault::ModelIndex;
}

MapPlacement ParseMapPlacement(const std::uint8_t* bytes, std::size_t size)
{
    MapPlacement placement;
    // Must come first: it guards the read of the count and keeps the subtraction further down from
    // wrapping below zero.
    if (size < static_cast<std::size_t>(kMapPlacementCountSize)) {
        placement.refusals.push_back({ -1,
            Format("is %zu bytes long, shorter than its 4-byte record count; nothing is placed", size) });
        return placement;
    }
    const std::int32_t count = ReadLittleEndianInt32(bytes);
    // Refused before the cast to an unsigned size, which would turn -1 into a huge count that is
    // then cut to every record present.
    if (count < 0) {
        placement.refusals.push_back(
            { -1, Format("has the negative record count %d; nothing is placed", count) });
        return placement;
    }
    // The division drops a partial record at the end: 150 bytes hold 146 / 48 = 3 records and the
    // last 2 bytes are ignored. A count of 5 then reads 3 with a refusal, while a count of 2 reads
    // 2 and passes over the rest silently.
    const std::size_t held = (size - kMapPlacementCountSize) / kMapPlacementRecordSize;
    std::size_t read = static_cast<std::size_t>(count);
    if (read > held) {
        placement.refusals.push_back({ -1,
            Format("counts %d records but its %zu bytes hold %zu whole ones; only those are read", count,
                size, held) });
        read = held;
    }
    for (std::size_t i = 0; i < read; ++i) {
        // Fits, because i stays below the int32 count.
        const std::int32_t number = static_cast<std::int32_t>(i);
        const MapPlacementRecord record
            = DecodeMapPlacementRecord(bytes + kMapPlacementCountSize + kMapPlacementRecordSize * i);
        const MapRecordFault fault = CheckMapPlacementRecord(record);
        placement.records.push_back({ number, record, fault });
        if (fault != MapRecordFault::None)
            placement.refusals.push_back({ number, DescribeFault(record, record.modelIndex, fault) });
    }
    return placement;
}

MapPlacement LoadMapPlacement(const char* name)
{
    MapPlacement placement;
    ArchiveFile file;
    // The records are decoded into values, so the placement does not depend on the file's buffer,
    // which is needed only during the parse.
    if (GetArchive().Load(file, name))
        placement = ParseMapPlacement(file.data.get(), static_cast<std::size_t>(file.size));
    else
        placement.refusals.push_back({ -1, "is not in the archive, or is empty; nothing is placed" });
    for (const MapPlacementRefusal& refusal : placement.refusals)
        ReportMapPlacementRefusal(name, refusal);
    return placement;
}

// Looks only at the index against the record's table; the fault stored at parsing plays no part
// here and is for the caller to test with Placeable.
bool AcceptPlacedModelIndex(const char* name, const NumberedMapRecord& record, std::int32_t modelIndex)
{
    const MapRecordFault fault = CheckPlacedModelIndex(record.record, modelIndex);
    if (fault == MapRecordFault::None)
        return true;
    ReportMapPlacementRefusal(name, { record.number, DescribeFault(record.record, modelIndex, fault) });
    return false;
}
