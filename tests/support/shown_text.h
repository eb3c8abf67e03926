#pragma once

#include "content/glyph_table.h"
#include "platform/text/cp932.h"
#include "platform/text/lead_byte.h"
#include "text_window.h"

#include <string>
#include <string_view>

namespace testsupport {

// Why a CP932 text cannot be shown whole in the window: a character without a glyph, or what
// scriptc's window check (--fit-windows) finds; empty when it can.
inline std::string ShownTextProblem(const scriptc::TextWindow& window, std::string_view cp932)
{
    for (size_t i = 0; i + 1 < cp932.size(); ++i) {
        if (!plat::IsCp932LeadByte(static_cast<unsigned char>(cp932[i])))
            continue;
        const std::string glyph(cp932.substr(i, 2));
        if (FindGlyphRow(glyph.c_str()) < 0)
            return "\"" + plat::Cp932ToUtf8(glyph) + "\" is not in the glyph table";
        ++i;
    }
    return scriptc::TextFitProblem(window, cp932);
}

} // namespace testsupport
