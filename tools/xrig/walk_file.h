#pragma once

#include "rig_description.h"

#include <string>

namespace xrig {

// The places of a stage as text, one a line, "x y z" each with y the floor's height there
// (for walk areas the area's highest floor): "start" where the player may begin, "spot" for
// each place for characters, "sample" for each point of its floor (the generators' samples,
// then every walk area's grid). Tests drop rays there; map makers read it for places.
std::string WalkFileText(const Rig& stage, const std::string& member);

} // namespace xrig
