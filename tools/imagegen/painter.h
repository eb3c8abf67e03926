#pragma once

#include "canvas.h"
#include "statement.h"

#include <memory>
#include <string>
#include <vector>

namespace imagegen {

constexpr int kMaxImageSide = 4096;

// Draws a parsed description: its first statement gives the size ("size W H"), every
// later one paints over the picture in order, starting from transparent black. False
// with a message naming the line on any bad statement.
bool PaintDescription(
    const std::vector<Statement>& statements, std::unique_ptr<Canvas>* out, std::string* error);

} // namespace imagegen
