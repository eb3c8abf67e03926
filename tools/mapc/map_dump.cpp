/*
 * Turns the bytes of a placement file into text that the map compiler can read back.
 * DumpMapPlacement works out the number of whole records from the size, not from the stored count,
 * then decodes each one and lets RecordLine write it. A mismatched count or a record the ordinary
 * form cannot hold sets the raw flag, which also adds a note to the heading.
 */
#include "map_dump.h"

#include "core/little_endian.h"
#include "map_syntax.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace mapc {

namespace {

// The shortest text that reads back as the same float; a NaN as its bit pattern.
std::string FloatText(float value)
{
    char text[32];
    // Written as a number, a NaN would lose its exact bits; the pattern has the eight digits the
    // compiler expects on a raw line.
    if (std::isnan(value)) {
        std::snprintf(text, sizeof text, "0x%08x", std::bit_cast<std::uint32_t>(value));
        return text;
    }
    // to_chars adds no terminating zero, so the end comes from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// An empty word means the value has no name, and the plain number is written instead; the compiler
// accepts either.
std::string WordOr(std::string_view word, std::int32_t value)
{
    return word.empty() ? std::to_string(value) : std::string(word);
}

std::string Components(const dx::Vec4& v, bool withW)
{
    std::string text = FloatText(v.x) + " " + FloatText(v.y) + " " + FloatText(v.z);
    return withW ? text + " " + FloatText(v.w) : text;
}

// The ordinary form leaves out both w values and the reserved field, which the compiler fills in
// as 1 and 0. Names are padded to six characters to line the columns up.
std::string RecordLine(const MapPlacementRecord& record, bool ordinary)
{
    char head[64];
    std::snprintf(head, sizeof head, "%s%-6s %-6s %3d", ordinary ? "" : "raw ",
        WordOr(WordOfKind(record.kind), record.kind).c_str(),
        WordOr(WordOfTable(record.tableChoice), record.tableChoice).c_str(), record.modelIndex);
    std::string line = std::string(head) + "   " + Components(record.position, !ordinary) + "   "
        + Components(record.rotation, !ordinary);
    return ordinary ? line : line + "   " + std::to_string(record.reserved);
}

} // namespace

MapDump DumpMapPlacement(const std::uint8_t* bytes, std::size_t size)
{
    MapDump dump;
    const std::int32_t count = ReadLittleEndianInt32(bytes);
    // The division rounds down, so a file with two and a half records gives two, and the remaining
    // half is counted as trailing bytes.
    const std::size_t whole = (size - kMapPlacementCountSize) / kMapPlacementRecordSize;
    dump.trailingBytes = size - kMapPlacementCountSize - whole * kMapPlacementRecordSize;
    // Lines are collected apart from the heading, because whether it needs the note on raw lines
    // is known only after the last record.
    std::string lines;
    // A matching count is not written, since the compiler gets the same number by counting the
    // records.
    if (count < 0 || static_cast<std::size_t>(count) != whole) {
        lines += "count " + std::to_string(count) + "\n";
        dump.raw = true;
    }
    for (std::size_t i = 0; i < whole; ++i) {
        const MapPlacementRecord record
            = DecodeMapPlacementRecord(bytes + kMapPlacementCountSize + kMapPlacementRecordSize * i);
        const bool ordinary = IsOrdinary(record);
        dump.raw = dump.raw || !ordinary;
        lines += RecordLine(record, ordinary) + "\n";
    }
    dump.text = "# " + std::to_string(whole) + " records: kind, table, model index, position x y z, rotation"
        + " pitch yaw roll (radians)\n";
    if (dump.raw)
        dump.text += "# count and raw lines (w, reserved) write fields unchecked: compile with --allow-raw\n";
    dump.text += lines;
    return dump;
}

} // namespace mapc
