#pragma once

#include <string>
#include <string_view>

namespace plat {

// An installed font chosen for one of the game's face names.
struct FontFace {
    std::string file; // path of the font file
    int index = 0; // face index inside the file
    std::string family; // fontconfig family name, UTF-8
};

// Maps a face name as the game passes it (CP932, at most 32 bytes, NUL-terminated or not)
// to an installed Japanese outline font. The game's own face names map through a fixed
// table (gothic faces to a gothic font, mincho and brush faces to a mincho font, keeping
// proportional or fixed pitch); any other name gets a fixed-pitch Japanese font (an unknown
// face is taken as a request for a fixed pitch). Returns false, with a message on stderr,
// when no installed font covers Japanese.
bool FindFontFace(std::string_view cp932FaceName, FontFace* out);

} // namespace plat
