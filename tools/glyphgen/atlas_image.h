#pragma once

#include "char_list.h"

#include <string>
#include <string_view>
#include <vector>

// Renders every listed character at the cell size into its cell of an atlas of 64 cells a
// row, with the game's own glyph rasteriser and the given face (CP932), and writes it as
// an uncompressed PNG (grey and alpha when every glyph is grey, else RGBA). Each cell holds exactly the image
// the rasteriser gives for that character at that size; the full-width space leaves its cell empty.
bool WriteAtlas(const std::vector<ListedGlyph>& glyphs, int cellSize, std::string_view cp932Face,
    const std::string& path, std::string* error);
