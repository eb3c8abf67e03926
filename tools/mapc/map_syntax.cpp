/*
 * Translates between the words of the text form and the integer values in a placement record, and
 * decides whether a record can be written in the ordinary form. One word table per field serves
 * both directions, so a word that is read comes back as the same word when written. The
 * ordinary-form test builds on the range check, which reports the first field that fails.
 */
#include "map_syntax.h"

#include <cmath>

namespace mapc {

namespace {

struct Word {
    std::string_view text;
    std::int32_t value;
};

constexpr Word kKindWords[] = {
    { "map", kPlacementKindMap },
    { "player", kPlacementKindPlayer },
    { "chara", kPlacementKindChara },
};

constexpr Word kTableWords[] = {
    { "chara", kTableChoiceChara },
    { "sphere", kTableChoiceSphere },
    { "stage", kTableChoiceStage },
    { "weapon", kTableChoiceWeapon },
};

// The match is exact, so "Map" gives nothing.
template <std::size_t N> std::optional<std::int32_t> ValueOf(const Word (&words)[N], std::string_view text)
{
    for (const Word& word : words)
        if (word.text == text)
            return word.value;
    return std::nullopt;
}

template <std::size_t N> std::string_view TextOf(const Word (&words)[N], std::int32_t value)
{
    for (const Word& word : words)
        if (word.value == value)
            return word.text;
    return {};
}

// Comparing w with exactly 1 also rejects a NaN or infinite w, so w needs no separate finite test.
bool IsFiniteWithUnitW(const dx::Vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.w == 1.0f;
}

} // namespace

std::optional<std::int32_t> KindOfWord(std::string_view word)
{
    return ValueOf(kKindWords, word);
}

std::optional<std::int32_t> TableOfWord(std::string_view word)
{
    return ValueOf(kTableWords, word);
}

std::string_view WordOfKind(std::int32_t kind)
{
    return TextOf(kKindWords, kind);
}

std::string_view WordOfTable(std::int32_t tableChoice)
{
    return TextOf(kTableWords, tableChoice);
}

RangeFault CheckRanges(const MapPlacementRecord& record)
{
    if (!IsPlacementKind(record.kind))
        return RangeFault::Kind;
    if (!IsPlacementTableChoice(record.tableChoice))
        return RangeFault::Table;
    // The table choice has passed its own check by now, so the row lookup gets a valid table.
    if (record.tableChoice != kTableChoiceSphere && !IsModelTableRow(record.tableChoice, record.modelIndex))
        return RangeFault::ModelIndex;
    return RangeFault::None;
}

bool IsOrdinary(const MapPlacementRecord& record)
{
    return CheckRanges(record) == RangeFault::None && IsFiniteWithUnitW(record.position)
        && IsFiniteWithUnitW(record.rotation) && record.reserved == 0;
}

} // namespace mapc
