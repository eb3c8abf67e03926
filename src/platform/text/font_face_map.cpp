#include "platform/text/font_face_map.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>

namespace plat {
namespace {

constexpr size_t kFaceNameBytes = 32;

struct FaceMapping {
    const char8_t* name; // the game's face name, UTF-8
    const char* family; // installed family to ask for first
    const char* fallback; // generic family, asked for with the Japanese language
};

constexpr const char* kSans = "sans-serif";
constexpr const char* kSerif = "serif";
constexpr const char* kMono = "monospace";

// Bold, pop and rounded gothic faces fall to the plain gothic; textbook, brush and
// kaisho faces to the mincho. A "P" face is proportional, the others fixed-pitch.
constexpr FaceMapping kFaceMappings[] = {
    { u8"ＭＳ Ｐゴシック", "IPAPGothic", kSans },
    { u8"ＭＳ Ｐ明朝", "IPAPMincho", kSerif },
    { u8"ＤＦＰ特太ゴシック体", "IPAPGothic", kSans },
    { u8"ＤＦ特太ゴシック体", "IPAGothic", kMono },
    { u8"ＤＦＰPOP体", "IPAPGothic", kSans },
    { u8"HGP教科書体", "IPAPMincho", kSerif },
    { u8"HGP行書体", "IPAPMincho", kSerif },
    { u8"HGP創英角ﾎﾟｯﾌﾟ体", "IPAPGothic", kSans },
    { u8"HGS教科書体", "IPAPMincho", kSerif },
    { u8"HGS行書体", "IPAPMincho", kSerif },
    { u8"HG丸ｺﾞｼｯｸM-PRO", "IPAGothic", kMono },
    { u8"HG教科書体", "IPAMincho", kSerif },
    { u8"HG行書体", "IPAMincho", kSerif },
    { u8"HG正楷書体-PRO", "IPAMincho", kSerif },
    { u8"ＭＳ ゴシック", "IPAGothic", kMono },
    { u8"ＭＳ 明朝", "IPAMincho", kSerif },
    { u8"HGP創英角ｺﾞｼｯｸUB", "IPAPGothic", kSans },
    { u8"ＤＦ樽ゴシック体Ｗ10", "IPAGothic", kMono },
};

constexpr FaceMapping kUnknownFace = { nullptr, "IPAGothic", kMono };

std::string_view TrimAtNul(std::string_view name)
{
    name = name.substr(0, std::min(name.size(), kFaceNameBytes));
    const size_t nul = name.find('\0');
    return nul == std::string_view::npos ? name : name.substr(0, nul);
}

const FaceMapping& MappingFor(std::string_view cp932Name)
{
    const std::string name = Cp932ToUtf8(cp932Name);
    for (const FaceMapping& m : kFaceMappings) {
        if (name == reinterpret_cast<const char*>(m.name))
            return m;
    }
    return kUnknownFace;
}

const FcChar8* Fc(const char* s)
{
    return reinterpret_cast<const FcChar8*>(s);
}

// The process's own fontconfig set-up, loaded on first use and freed at exit (the
// library's shared default would stay allocated).
class FontConfig {
public:
    static FcConfig* Get()
    {
        static FontConfig instance;
        return instance.config_;
    }
    ~FontConfig()
    {
        if (config_)
            FcConfigDestroy(config_);
    }
    FontConfig(const FontConfig&) = delete;
    FontConfig& operator=(const FontConfig&) = delete;

private:
    FontConfig()
        : config_(FcInitLoadConfigAndFonts())
    {
    }
    FcConfig* config_;
};

// Asks for the mapped family, then the generic one, both for Japanese text and as
// outlines only; the match must really hold kana and kanji.
bool MatchJapaneseFont(const FaceMapping& mapping, FontFace* out)
{
    FcConfig* config = FontConfig::Get();
    if (!config)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, Fc(mapping.family));
    FcPatternAddString(pattern, FC_FAMILY, Fc(mapping.fallback));
    FcPatternAddString(pattern, FC_LANG, Fc("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    bool found = false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcCharSet* charset = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
        && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
        && FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch
        && FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x6F22)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out->file = reinterpret_cast<const char*>(file);
        out->family = reinterpret_cast<const char*>(family);
        out->index = index;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

bool FindFontFace(std::string_view cp932FaceName, FontFace* out)
{
    const std::string_view name = TrimAtNul(cp932FaceName);
    if (MatchJapaneseFont(MappingFor(name), out))
        return true;
    std::fprintf(stderr, "font: no installed Japanese font for face \"%s\" (install fonts-ipafont-gothic)\n",
        Cp932ToUtf8(name).c_str());
    return false;
}

} // namespace plat
