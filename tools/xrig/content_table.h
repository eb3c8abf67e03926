#pragma once

#include "rig_variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xrig {

// A figure of the table: the member it is packed as, the rig it is made from and how it
// differs from that rig.
struct ModelEntry {
    int line = 0;
    std::string member;
    std::string rigFile; // relative to the table's folder
    RigVariant variant;
};

// A stage of the table: drawn from a description, or made by a generator.
struct StageEntry {
    int line = 0;
    std::string member;
    std::string palette; // its textures: generated pictures stagetex/PALETTE/*
    std::string rigFile; // a description, relative to the table's folder; empty: generated
    std::string kind; // the generator: "field" or "cave"
    std::string style; // the generator's look, by the map folder (plains, hills, ...)
    std::string row; // the stage row's file name without ".x" (its layout family)
    uint32_t seed = 0;
};

struct ContentTable {
    std::vector<ModelEntry> models;
    std::vector<StageEntry> stages;
};

// Reads a table (docs/xrig.md); false with "line N: reason" on failure.
bool ParseContentTable(const std::string& text, ContentTable* table, std::string* error);

} // namespace xrig
