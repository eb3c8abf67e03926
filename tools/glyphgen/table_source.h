#pragma once

#include "char_list.h"

#include <string>
#include <vector>

// Writes the C++ source that defines the compiled-in glyph table.
bool WriteTableSource(const std::vector<ListedGlyph>& glyphs, const std::string& path, std::string* error);
