#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scriptc {

// A window that shows script text: at most `columns` glyphs on a line and `lines` lines.
struct TextWindow {
    std::string_view what;
    int columns;
    int lines;
};

// The name plate (22-pixel glyphs from x 290 to its end at 520), the message (25-pixel glyphs
// from x 290 in the 800-pixel window), a choice (a 400-pixel button) and the system message
// (25-pixel glyphs from 30 pixels into the 600-pixel window).
inline constexpr TextWindow kNamePlate { "name plate", 10, 1 };
inline constexpr TextWindow kMessage { "message", 28, 3 };
inline constexpr TextWindow kChoice { "choice", 12, 1 };
inline constexpr TextWindow kSystemText { "system message", 21, 3 };

// The window that shows the text operand of a command; null for a command that shows none.
const TextWindow* ShownTextWindow(std::uint16_t opcode);

// Why the CP932 text cannot be shown whole in the window; empty when it can. Lines break at
// byte 10 and at the two characters "\n"; "@v" takes the room of 2 glyphs (a level or a
// choice) and "@g" of 6 (a price); every other character must be double-byte, since the glyph
// table holds no single-byte ones.
std::string TextFitProblem(const TextWindow& window, std::string_view cp932);

} // namespace scriptc
