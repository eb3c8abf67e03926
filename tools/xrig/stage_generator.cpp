/*
 * Turns a stage entry into a rig. The row name yields a family and variant, which join the entry's
 * seed to start one random stream; the family also sets the size of a field or the rooms of a
 * cave. The style name picks a look from a fixed table, and the matching generator then fills the
 * rig through a StageKit.
 */
#include "stage_generator.h"

#include <cstdlib>

namespace xrig {

namespace {

const FieldStyle kFieldStyles[] = {
    { "plains", 7, 0.45f, 0.35f, 0.15f },
    { "meadow", 12, 0.75f, 0.2f, 0.1f },
    { "hills", 26, 0.35f, 0.9f, 0.7f },
    { "grand", 22, 0.45f, 0.5f, 0.45f },
};

const CaveStyle kCaveStyles[] = {
    { "stone", false, false, 1 },
    { "earth", false, false, 2 },
    { "ice", true, false, 1 },
    { "lava", false, false, 2 },
    { "crystal", true, false, 1 },
    { "dungeon", false, true, 2 },
};

// Points into the static table, or is null for an unknown name.
template <typename Style, size_t N> const Style* FindStyle(const Style (&styles)[N], const std::string& name)
{
    for (const Style& s : styles)
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace

RowFamily ParseRowFamily(const std::string& row)
{
    RowFamily f;
    if (row.rfind("fild", 0) != 0)
        return f;
    const char* p = row.c_str() + 4;
    char* end = nullptr;
    f.family = static_cast<int>(std::strtol(p, &end, 10));
    // For "fild7_2" the first number stops at "_2", so the variant is read from "2"; without an
    // underscore it stays 0.
    if (*end == '_')
        f.variant = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return f;
}

float FieldSize(const RowFamily& f, const std::string& style)
{
    // Family 7 gives 760 + 490 = 1250; "grand" ignores the family.
    return style == "grand" ? 2000.0f : 760.0f + 70.0f * static_cast<float>(f.family);
}

// Comparisons count as 0 or 1: family 8 gives 4 across and 4 deep.
void CaveRooms(const RowFamily& f, int* across, int* deep)
{
    *across = 3 + (f.family >= 7) + (f.family >= 9);
    *deep = 2 + (f.family >= 5) + (f.family >= 8) + (f.family >= 10);
}

bool GenerateStage(const StageEntry& entry, Rig* rig, std::string* error)
{
    const RowFamily family = ParseRowFamily(entry.row);
    // Seed 3 with "fild7_2" gives 3072. Variants below 10 keep families apart.
    StageRandom random(entry.seed * 1000u + static_cast<uint32_t>(family.family * 10 + family.variant));
    StageKit kit(rig);
    if (entry.kind == "field") {
        const FieldStyle* style = FindStyle(kFieldStyles, entry.style);
        if (!style) {
            *error = "unknown field style \"" + entry.style + "\"";
            return false;
        }
        GenerateField(*style, FieldSize(family, entry.style), family, random, kit);
        return true;
    }
    const CaveStyle* style = FindStyle(kCaveStyles, entry.style);
    if (!style) {
        *error = "unknown cave style \"" + entry.style + "\"";
        return false;
    }
    int across = 0, deep = 0;
    CaveRooms(family, &across, &deep);
    GenerateCave(*style, across, deep, random, kit);
    return true;
}

} // namespace xrig
