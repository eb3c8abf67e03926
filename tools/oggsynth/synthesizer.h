#pragma once

#include "synth_description.h"

#include <vector>

namespace oggsynth {

// Renders the description to interleaved float samples in [-1, 1], exactly
// description.frames frames long.
std::vector<float> Synthesize(const Description& description);

} // namespace oggsynth
