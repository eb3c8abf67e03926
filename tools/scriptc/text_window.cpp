/*
 * Picks the window for a command's text and measures the text against it, counting glyphs and
 * lines in one pass over the bytes.
 */
#include "text_window.h"

#include "platform/text/lead_byte.h"
#include "scripting/script_opcodes.h"

namespace scriptc {

namespace {

constexpr int kValueColumns = 2;
constexpr int kPriceColumns = 6;

} // namespace

const TextWindow* ShownTextWindow(std::uint16_t opcode)
{
    static const struct {
        std::string_view command;
        const TextWindow* window;
    } kShown[] = {
        { "ShowName", &kNamePlate },
        { "ShowMessage", &kMessage },
        { "SetChoice", &kChoice },
        { "ShowSystemMessage", &kSystemText },
        { "AskYesNo", &kSystemText },
    };
    // Commands are matched by name through FindOpcode, so this table holds no opcode numbers.
    for (const auto& shown : kShown)
        if (script::FindOpcode(shown.command) == opcode)
            return shown.window;
    return nullptr;
}

std::string TextFitProblem(const TextWindow& window, std::string_view cp932)
{
    int lines = 1, columns = 0;
    for (std::size_t i = 0; i < cp932.size();) {
        const unsigned char b = static_cast<unsigned char>(cp932[i]);
        // Reads as 0 at the end, so a lead byte standing last is reported as a single byte and not
        // paired with memory past the text.
        const char next = i + 1 < cp932.size() ? cp932[i + 1] : '\0';
        std::size_t size = 2;
        if (b == '\n' || (b == '\\' && next == 'n')) {
            ++lines;
            columns = 0;
            size = b == '\n' ? 1 : 2;
        } else if (b == '@' && (next == 'v' || next == 'g')) {
            columns += next == 'v' ? kValueColumns : kPriceColumns;
        } else if (plat::IsCp932LeadByte(b) && next != '\0') {
            ++columns;
        } else {
            return "byte " + std::to_string(i)
                + " is a single-byte character, which the glyph table cannot show";
        }
        // Tested after each step, so a line that is too wide is reported before too many lines: 28
        // glyphs fit the message, the 29th fails.
        if (columns > window.columns)
            return "line " + std::to_string(lines) + " is longer than the " + std::to_string(window.columns)
                + " glyphs of the " + std::string(window.what);
        i += size;
    }
    // A break at the very end counts the empty line after it: three lines closed by a break make
    // 4.
    if (lines > window.lines)
        return std::to_string(lines) + " lines, more than the " + std::to_string(window.lines) + " of the "
            + std::string(window.what);
    return "";
}

} // namespace scriptc
