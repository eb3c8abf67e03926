/*
 * Turns the text of an effect file into an EffectSource, and that into GLSL uniform declarations.
 * ParseEffectSource rejects empty or binary input, then Parser::Run goes line by line: the first
 * word of a line picks the statement, except inside a vertex or fragment program, whose lines are
 * gathered as they are until a line holding just "end". Names are looked up as soon as they are
 * met, so parameters must come before the samplers that use them and programs before their passes.
 * The first error stops the parse and is reported with its line number.
 */
#include "platform/d3dx/effect_source.h"

#include <cstdlib>
#include <sstream>

namespace dx {

namespace {

using ParamType = EffectSource::ParamType;

// A word of the effect language and the number it stands for; values are plain uint32_t so that
// states and their values can share Lookup.
struct Named {
    const char* name;
    uint32_t value;
};

// A pass can assign only the states listed here; Pass refuses any other name.
const Named kRenderStates[] = {
    { "ZEnable", static_cast<uint32_t>(gpu::RenderState::ZEnable) },
    { "ZWriteEnable", static_cast<uint32_t>(gpu::RenderState::ZWriteEnable) },
    { "ZFunc", static_cast<uint32_t>(gpu::RenderState::ZFunc) },
    { "AlphaBlendEnable", static_cast<uint32_t>(gpu::RenderState::AlphaBlendEnable) },
    { "SrcBlend", static_cast<uint32_t>(gpu::RenderState::SrcBlend) },
    { "DestBlend", static_cast<uint32_t>(gpu::RenderState::DestBlend) },
    { "AlphaTestEnable", static_cast<uint32_t>(gpu::RenderState::AlphaTestEnable) },
    { "AlphaRef", static_cast<uint32_t>(gpu::RenderState::AlphaRef) },
    { "AlphaFunc", static_cast<uint32_t>(gpu::RenderState::AlphaFunc) },
    { "CullMode", static_cast<uint32_t>(gpu::RenderState::CullMode) },
    { "Lighting", static_cast<uint32_t>(gpu::RenderState::Lighting) },
    { "StencilEnable", static_cast<uint32_t>(gpu::RenderState::StencilEnable) },
};

// "false" and "true" must stay the first two entries, because Param searches only those for its
// defaults.
const Named kValues[] = {
    { "false", 0 },
    { "true", 1 },
    { "Zero", gpu::kBlendZero },
    { "One", gpu::kBlendOne },
    { "SrcColor", gpu::kBlendSrcColor },
    { "InvSrcColor", gpu::kBlendInvSrcColor },
    { "SrcAlpha", gpu::kBlendSrcAlpha },
    { "InvSrcAlpha", gpu::kBlendInvSrcAlpha },
    { "DestAlpha", gpu::kBlendDestAlpha },
    { "InvDestAlpha", gpu::kBlendInvDestAlpha },
    { "DestColor", gpu::kBlendDestColor },
    { "InvDestColor", gpu::kBlendInvDestColor },
    { "None", gpu::kCullNone },
    { "CW", gpu::kCullCw },
    { "CCW", gpu::kCullCcw },
    { "Never", gpu::kCmpNever },
    { "Less", gpu::kCmpLess },
    { "Equal", gpu::kCmpEqual },
    { "LessEqual", gpu::kCmpLessEqual },
    { "Greater", gpu::kCmpGreater },
    { "NotEqual", gpu::kCmpNotEqual },
    { "GreaterEqual", gpu::kCmpGreaterEqual },
    { "Always", gpu::kCmpAlways },
};

// Matches the exact spelling, case included, among the first n entries. When nothing matches, *out
// is left alone.
bool Lookup(const Named* table, size_t n, const std::string& word, uint32_t* out)
{
    for (size_t i = 0; i < n; ++i)
        if (word == table[i].name) {
            *out = table[i].value;
            return true;
        }
    return false;
}

// Whether the device can hand a default to an int or bool uniform: a finite number whose whole
// part an int holds (NaN compares false both ways).
bool FitsInt(float value)
{
    // The upper bound is excluded because no float equals 2147483647; the nearest one is
    // 2147483648, which an int cannot hold. Fractions pass: -0.5 has the whole part 0.
    return value >= -2147483648.0f && value < 2147483648.0f;
}

// Splits a type word into its type and array length: "float4x4[30]" gives Matrix and 30, and a
// word without brackets has a count of 1. On failure *count may already have been written, but
// *type has not.
bool ParseType(std::string word, ParamType* type, int* count)
{
    *count = 1;
    if (auto open = word.find('['); open != std::string::npos) {
        if (word.back() != ']')
            return false;
        char* end = nullptr;
        long n = std::strtol(word.c_str() + open + 1, &end, 10);
        // Empty brackets read as 0 and a number too large for a long as the largest long, so the
        // range check refuses both.
        if (n < 1 || n > 256 || *end != ']')
            return false;
        *count = static_cast<int>(n);
        word.resize(open);
    }
    static const std::pair<const char*, ParamType> types[]
        = { { "float", ParamType::Float }, { "float2", ParamType::Float2 }, { "float3", ParamType::Float3 },
              { "float4", ParamType::Float4 }, { "float4x4", ParamType::Matrix }, { "int", ParamType::Int },
              { "bool", ParamType::Bool }, { "texture", ParamType::Texture } };
    for (const auto& [name, t] : types)
        if (word == name) {
            *type = t;
            // Textures cannot form arrays, so a longer count fails here even though the type is
            // known.
            return *count == 1 || t != ParamType::Texture;
        }
    return false;
}

// Splits at any run of whitespace, so indentation does not matter and a blank line gives an empty
// list. It also means that the "=" of a param must stand alone, while State=Value in a pass must
// have no spaces.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Holds the state of a single run: the result being filled, the current line and the program whose
// body is being read.
class Parser {
public:
    Parser(EffectSource* out, std::string* error)
        : out_(out)
        , error_(error)
    {
    }

    bool Run(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            // Lines that end in CR LF leave the CR behind; Words would skip it, but a program's
            // text would keep it.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // This comes before the test for '#', so that directives such as #define inside a
            // program are kept, while outside one such a line is a comment.
            if (stage_) {
                // Spaces around "end" are allowed, but with any other word on the line it is
                // program text.
                if (Words(line) == std::vector<std::string> { "end" })
                    stage_ = nullptr;
                else
                    stage_->text += line + "\n";
                continue;
            }
            auto words = Words(line);
            if (words.empty() || words[0][0] == '#')
                continue;
            if (!Statement(words))
                return false;
        }
        // These checks need the whole file, so the line number they report is that of the last
        // line.
        if (stage_)
            return Fail("program \"" + stage_->name + "\" has no end");
        if (out_->techniques.empty())
            return Fail("no technique");
        // Effect::Begin and BeginPass work on a chosen technique, and this ensures that it has at
        // least one pass to run.
        for (const auto& t : out_->techniques)
            if (t.passes.empty())
                return Fail("technique \"" + t.name + "\" has no pass");
        return true;
    }

private:
    // Returns false in every case, so that callers can write `return Fail(...)`. The error string
    // may be null.
    bool Fail(const std::string& why)
    {
        if (error_)
            *error_ = "line " + std::to_string(lineNo_) + ": " + why;
        return false;
    }

    // The index found here is what a sampler stores as its texture, and Effect uses it for its own
    // lists too, so parameters must keep their order.
    int FindParam(const std::string& name) const
    {
        for (size_t i = 0; i < out_->params.size(); ++i)
            if (out_->params[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // Vertex and fragment programs have separate names: one of each may be called "blur", but not
    // two of the same kind.
    int FindStage(const std::string& name, bool vertex) const
    {
        for (size_t i = 0; i < out_->stages.size(); ++i)
            if (out_->stages[i].name == name && out_->stages[i].vertex == vertex)
                return static_cast<int>(i);
        return -1;
    }

    bool Statement(const std::vector<std::string>& w)
    {
        if (w[0] == "param")
            return Param(w);
        if (w[0] == "sampler")
            return Sampler(w);
        if (w[0] == "vertex" || w[0] == "fragment") {
            if (w.size() != 2)
                return Fail("expected: " + w[0] + " NAME");
            bool vertex = w[0] == "vertex";
            if (FindStage(w[1], vertex) >= 0)
                return Fail("program \"" + w[1] + "\" defined twice");
            out_->stages.push_back({ w[1], vertex, "", lineNo_ + 1 });
            // Points into the vector, which is valid because no other program can be added until
            // "end" clears stage_.
            stage_ = &out_->stages.back();
            return true;
        }
        if (w[0] == "technique") {
            if (w.size() != 2)
                return Fail("expected: technique NAME");
            out_->techniques.push_back({ w[1], {} });
            return true;
        }
        if (w[0] == "pass")
            return Pass(w);
        return Fail("unknown statement \"" + w[0] + "\"");
    }

    bool Param(const std::vector<std::string>& w)
    {
        if (w.size() < 3)
            return Fail("expected: param TYPE NAME [= VALUES]");
        EffectSource::Param p;
        if (!ParseType(w[1], &p.type, &p.count))
            return Fail("unknown type \"" + w[1] + "\"");
        p.name = w[2];
        if (FindParam(p.name) >= 0)
            return Fail("parameter \"" + p.name + "\" declared twice");
        // One float for each component of each element: a float3[2] gets 3 * 2 = 6 zeros, a
        // texture none.
        p.defaults.assign(size_t(ParamWidth(p.type)) * p.count, 0.0f);
        // Matrices start as identity, not zero. The diagonal of a 4x4 lies 5 floats apart, so
        // element 0 sets 0, 5, 10 and 15, and element 1 sets 16, 21, 26 and 31.
        if (p.type == ParamType::Matrix)
            for (int i = 0; i < p.count; ++i)
                for (int d = 0; d < 4; ++d)
                    p.defaults[size_t(i) * 16 + d * 5] = 1.0f;
        if (w.size() > 3) {
            if (w[3] != "=" || p.type == ParamType::Texture)
                return Fail("bad default of \"" + p.name + "\"");
            // The four words before the values are param, type, name and "=". "param float3 c = 1
            // 0 0" has 7 words, which leaves 3 values for 3 components; arrays need the values of
            // all their elements.
            if (w.size() - 4 != p.defaults.size())
                return Fail("\"" + p.name + "\" needs " + std::to_string(p.defaults.size()) + " values");
            for (size_t i = 4; i < w.size(); ++i) {
                uint32_t named = 0;
                // Just the entries "false" and "true" are searched, so a word such as "One" is
                // refused as a number.
                if (Lookup(kValues, 2, w[i], &named)) {
                    p.defaults[i - 4] = static_cast<float>(named);
                    continue;
                }
                char* end = nullptr;
                p.defaults[i - 4] = std::strtof(w[i].c_str(), &end);
                // The whole word must be used up, so "1.5x" fails.
                if (*end != '\0')
                    return Fail("bad number \"" + w[i] + "\"");
                if ((p.type == ParamType::Int || p.type == ParamType::Bool) && !FitsInt(p.defaults[i - 4]))
                    return Fail(
                        "default \"" + w[i] + "\" of \"" + p.name + "\" is not a number an int holds");
            }
        }
        out_->params.push_back(std::move(p));
        return true;
    }

    // The order of the samplers matters, since Effect gives sampler i texture unit i.
    bool Sampler(const std::vector<std::string>& w)
    {
        if (w.size() < 3)
            return Fail("expected: sampler NAME TEXTURE|stage0 [filter=...] [address=...]");
        EffectSource::Sampler s;
        s.name = w[1];
        // "stage0" is a reserved word here: it names no parameter and leaves s.texture at its
        // initial value.
        if (w[2] != "stage0") {
            s.texture = FindParam(w[2]);
            if (s.texture < 0 || out_->params[s.texture].type != ParamType::Texture)
                return Fail("\"" + w[2] + "\" is not a texture parameter");
        }
        // Options may come in any order, and when one is repeated the last wins.
        for (size_t i = 3; i < w.size(); ++i) {
            if (w[i] == "filter=point")
                s.filter = gpu::kFilterPoint;
            else if (w[i] == "filter=linear")
                s.filter = gpu::kFilterLinear;
            else if (w[i] == "address=wrap")
                s.address = gpu::kAddressWrap;
            else if (w[i] == "address=clamp")
                s.address = gpu::kAddressClamp;
            else if (w[i] == "address=mirror")
                s.address = gpu::kAddressMirror;
            else
                return Fail("unknown sampler option \"" + w[i] + "\"");
        }
        out_->samplers.push_back(std::move(s));
        return true;
    }

    // Adds a pass to the technique declared last; there is no statement that closes a technique.
    bool Pass(const std::vector<std::string>& w)
    {
        if (out_->techniques.empty())
            return Fail("pass outside a technique");
        auto& passes = out_->techniques.back().passes;
        if (w.size() < 4)
            return Fail("expected: pass INDEX VERTEX FRAGMENT [State=Value ...]");
        // Compared as text, so the third pass must be written "2", not "02". BeginPass uses the
        // same number as its index.
        if (w[1] != std::to_string(passes.size()))
            return Fail("passes must be numbered from 0 in order");
        EffectSource::Pass p;
        p.vertex = FindStage(w[2], true);
        p.fragment = FindStage(w[3], false);
        if (p.vertex < 0)
            return Fail("no vertex program \"" + w[2] + "\"");
        if (p.fragment < 0)
            return Fail("no fragment program \"" + w[3] + "\"");
        for (size_t i = 4; i < w.size(); ++i) {
            auto eq = w[i].find('=');
            uint32_t state = 0, value = 0;
            if (eq == std::string::npos)
                return Fail("expected State=Value, got \"" + w[i] + "\"");
            std::string name = w[i].substr(0, eq), text = w[i].substr(eq + 1);
            if (!Lookup(kRenderStates, std::size(kRenderStates), name, &state))
                return Fail("unknown state \"" + name + "\"");
            // Names are tried first, then numbers. Base 0 lets the prefix choose the notation:
            // 0x80 is 128, 010 is 8 and 10 is ten.
            if (!Lookup(kValues, std::size(kValues), text, &value)) {
                char* end = nullptr;
                unsigned long n = std::strtoul(text.c_str(), &end, 0);
                // The empty text of "AlphaRef=" needs its own test, because strtoul reads nothing
                // there and already stands at the end of the string.
                if (text.empty() || *end != '\0')
                    return Fail("unknown value \"" + text + "\"");
                value = static_cast<uint32_t>(n);
            }
            // Kept in written order, which is the order BeginPass applies them, so a state given
            // twice ends with its later value.
            p.states.push_back({ static_cast<gpu::RenderState>(state), value });
        }
        passes.push_back(std::move(p));
        return true;
    }

    EffectSource* out_;
    std::string* error_;
    // Set while the lines of a program are being read, null between statements.
    EffectSource::Stage* stage_ = nullptr;
    int lineNo_ = 0;
};

} // namespace

// How many floats one element takes in Param's defaults and in Effect's values. Ints and bools are
// stored as one float each, and a texture's 0 gives it an empty list.
int ParamWidth(EffectSource::ParamType type)
{
    switch (type) {
    case ParamType::Float:
    case ParamType::Int:
    case ParamType::Bool:
        return 1;
    case ParamType::Float2:
        return 2;
    case ParamType::Float3:
        return 3;
    case ParamType::Float4:
        return 4;
    case ParamType::Matrix:
        return 16;
    case ParamType::Texture:
        return 0;
    }
    return 0;
}

// The text needs no terminator, as size alone bounds it. *out is cleared first and may be partly
// filled when the parse fails, so it is of use only after success.
bool ParseEffectSource(const char* text, size_t size, EffectSource* out, std::string* error)
{
    *out = {};
    if (!text || size == 0) {
        if (error)
            *error = "empty file";
        return false;
    }
    // The number checks above look for '\0' at the end of a word, so a zero byte within a word
    // would pass for its end.
    if (std::string(text, size).find('\0') != std::string::npos) {
        if (error)
            *error = "not a text file";
        return false;
    }
    return Parser(out, error).Run(std::string(text, size));
}

// Each program gets these lines in front of its text, so the programs use parameters and samplers
// without declaring them. A float4x4[30] named bones becomes "uniform mat4 bones[30];".
std::string UniformDeclarations(const EffectSource& source)
{
    // Indexed by the value of ParamType, so the entries must follow the order of its enumerators.
    static const char* const glslTypes[] = { "float", "vec2", "vec3", "vec4", "mat4", "int", "bool", "" };
    std::string decl;
    for (const auto& p : source.params) {
        if (p.type == ParamType::Texture)
            continue;
        decl += std::string("uniform ") + glslTypes[static_cast<int>(p.type)] + " " + p.name;
        // An array of one is declared as a plain variable.
        if (p.count > 1)
            decl += "[" + std::to_string(p.count) + "]";
        decl += ";\n";
    }
    for (const auto& s : source.samplers)
        decl += "uniform sampler2D " + s.name + ";\n";
    return decl;
}

} // namespace dx
