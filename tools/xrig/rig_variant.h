#pragma once

#include "rig_description.h"

#include <string>
#include <utility>
#include <vector>

namespace xrig {

// What one model of a table changes in the rig it is made from: its size, the colours of
// materials, which parts it shows, parts grown about their bones, and the pictures behind
// its texture files.
struct RigVariant {
    dx::Vec3 scale { 1, 1, 1 };
    struct Colour {
        std::string material;
        float rgba[4] = { 1, 1, 1, 1 };
    };
    std::vector<Colour> colours;
    std::vector<std::string> with; // optional parts taken
    std::vector<std::string> without; // parts left out
    std::vector<std::pair<std::string, float>> grows; // part (or every shape of a bone), factor
    std::vector<RigImage> images; // replace the rig's pictures of the same files
};

// Applies a variant to a rig; false with a reason when it names a material or part the rig
// does not have.
bool ApplyVariant(const RigVariant& variant, Rig* rig, std::string* error);

} // namespace xrig
