#pragma once

#include "content/model_tables.h"
#include "platform/d3dx/math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Map placement files: archive members that list what a field places where
// (docs/map-files.md). Little-endian: an int32 record count, then 48-byte records:
//   0  int32 kind            (kPlacementKind*)
//   4  int32 model index     a row of the table the choice selects
//   8  int32 table choice    (kTableChoice*, content/model_tables.h)
//   12 float x, y, z, w      position
//   28 float x, y, z, w      rotation: pitch, yaw, roll in radians, and w
//   44 int32 reserved

inline constexpr std::int32_t kMapPlacementCountSize = 4;
inline constexpr std::int32_t kMapPlacementRecordSize = 48;

inline constexpr std::int32_t kPlacementKindMap = 0; // a map model
inline constexpr std::int32_t kPlacementKindPlayer = 1;
inline constexpr std::int32_t kPlacementKindChara = 2; // a monster or a villager

constexpr bool IsPlacementKind(std::int32_t kind)
{
    return kind == kPlacementKindMap || kind == kPlacementKindPlayer || kind == kPlacementKindChara;
}

constexpr bool IsPlacementTableChoice(std::int32_t tableChoice)
{
    return tableChoice == kTableChoiceSphere || ModelTableRows(tableChoice) > 0;
}

struct MapPlacementRecord {
    std::int32_t kind = 0;
    std::int32_t modelIndex = 0;
    std::int32_t tableChoice = 0;
    dx::Vec4 position { 0, 0, 0, 1 };
    dx::Vec4 rotation { 0, 0, 0, 1 };
    std::int32_t reserved = 0; // kept as stored; nothing uses it
};

// One record from its 48 bytes, field by field.
MapPlacementRecord DecodeMapPlacementRecord(const std::uint8_t* bytes);
void EncodeMapPlacementRecord(const MapPlacementRecord& record, std::uint8_t* bytes);
// A whole file: the count as given (it may disagree with the records), then the records.
std::vector<std::uint8_t> EncodeMapPlacement(
    std::int32_t count, const std::vector<MapPlacementRecord>& records);

// What is wrong with a record: the field that would place something wrong.
enum class MapRecordFault { None, Kind, TableChoice, ModelIndex, Position, Rotation };

// The fields every load of the record uses. A trigger sphere (table choice 1) uses only its
// position; any other record its kind, table choice, position and rotation (all four
// components finite), and a map model its own model index. The model index of the player and
// of a character is settled only when they are placed: see CheckPlacedModelIndex.
MapRecordFault CheckMapPlacementRecord(const MapPlacementRecord& record);

// Whether the record can be placed with this model index (its own, the row an enemy entry
// gives a character, or the player's row): it must name a row of the table the record's
// choice selects.
MapRecordFault CheckPlacedModelIndex(const MapPlacementRecord& record, std::int32_t modelIndex);

// A record as stored, its number in the file (from 0) and what CheckMapPlacementRecord found.
// A faulty record places nothing, but a character record among them still takes its
// spawn-list entry, so that the records after it keep theirs.
struct NumberedMapRecord {
    std::int32_t number = 0;
    MapPlacementRecord record;
    MapRecordFault fault = MapRecordFault::None;

    bool Placeable() const { return fault == MapRecordFault::None; }
};

// Why a record, or the file as a whole (record -1), is not placed as stored.
struct MapPlacementRefusal {
    std::int32_t record = -1;
    std::string text;
};

struct MapPlacement {
    std::vector<NumberedMapRecord> records; // every record read, in file order
    std::vector<MapPlacementRefusal> refusals;
};

// Reads the records of a placement file of `size` bytes; never reads past them. A file shorter
// than its count or with a negative count holds no records; a count above the whole records
// present reads those. Each record CheckMapPlacementRecord faults is kept with its fault and
// refused in `refusals`.
MapPlacement ParseMapPlacement(const std::uint8_t* bytes, std::size_t size);

// The member `name` (CP932) of the selected archive, parsed; each refusal is reported on stderr
// as `map placement "<name>": record <n>: <text>`. A missing or empty member holds no records.
MapPlacement LoadMapPlacement(const char* name);

// One refusal on stderr: `map placement "<name>": record <n>: <text>`, or without the record
// for the file as a whole; the name (CP932) is written in UTF-8.
void ReportMapPlacementRefusal(const char* name, const MapPlacementRefusal& refusal);

// For the placer, with the model index it will place the record with: true when
// CheckPlacedModelIndex passes; otherwise reports the refusal as LoadMapPlacement does.
bool AcceptPlacedModelIndex(const char* name, const NumberedMapRecord& record, std::int32_t modelIndex);
