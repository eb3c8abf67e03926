#pragma once

#include "world/map_placement.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The words of the text form that the compiler reads and the dump writes (docs/map-files.md).
namespace mapc {

// Rotation numbers are radians; this suffix marks degrees ("90deg").
inline constexpr std::string_view kDegreeSuffix = "deg";

// "map", "player", "chara" and the kind values they stand for.
std::optional<std::int32_t> KindOfWord(std::string_view word);
// "chara", "sphere", "stage", "weapon" and their table choices.
std::optional<std::int32_t> TableOfWord(std::string_view word);
// The word of a kind or table choice, or empty for a value without one.
std::string_view WordOfKind(std::int32_t kind);
std::string_view WordOfTable(std::int32_t tableChoice);

// The field of an ordinary record whose value is out of range: a kind other than 0 to 2, a
// table choice other than 0, 1, 3 and 4, or (but for a trigger sphere, which has no model) a
// model index outside the table's rows.
enum class RangeFault { None, Kind, Table, ModelIndex };
RangeFault CheckRanges(const MapPlacementRecord& record);

// Whether the ordinary form writes this record exactly: its ranges hold, every number is
// finite, both w are 1 and the reserved field is 0. Other records need the raw form.
bool IsOrdinary(const MapPlacementRecord& record);

} // namespace mapc
