/*
 * Holds the GLSL text around and inside the shader programs, and the vertex locations they share.
 * The two Assemble functions join the common prelude, a stage prelude, the program's body and,
 * where needed, an epilogue that runs after the body. The fixed-function texts at the end are such
 * bodies: they have no version line, and take LOC_* and frag_color from the preludes.
 */
#include "platform/gpu/gl_programs.h"

namespace gpu {

// The numbers must agree with the LOC_* macros in kCommonPrelude, since shaders declare their
// inputs by those. Texture coordinates are not in a row: sets 0 to 3 are at 1, 5, 6 and 9, so a
// location cannot be computed from the index.
int AttributeLocation(DeclUsage usage, int usageIndex)
{
    switch (usage) {
    case DeclUsage::Position:
        return usageIndex == 0 ? 0 : -1;
    case DeclUsage::TexCoord:
        return usageIndex == 0 ? 1 : usageIndex == 1 ? 5 : usageIndex == 2 ? 6 : usageIndex == 3 ? 9 : -1;
    case DeclUsage::Color:
        return usageIndex == 0 ? 2 : usageIndex == 1 ? 10 : -1;
    case DeclUsage::Normal:
        return usageIndex == 0 ? 3 : -1;
    case DeclUsage::PSize:
        return usageIndex == 0 ? 4 : -1;
    case DeclUsage::BlendWeight:
        return usageIndex == 0 ? 7 : -1;
    case DeclUsage::BlendIndices:
        return usageIndex == 0 ? 8 : -1;
    }
    return -1;
}

namespace {

// GLSL allows only comments and white space before the version line, so this piece has to come
// first.
const char* const kCommonPrelude = R"(#version 330 core
#define LOC_POSITION 0
#define LOC_TEXCOORD0 1
#define LOC_COLOR0 2
#define LOC_NORMAL 3
#define LOC_PSIZE 4
#define LOC_TEXCOORD1 5
#define LOC_TEXCOORD2 6
#define LOC_BLENDWEIGHT 7
#define LOC_BLENDINDICES 8
#define LOC_TEXCOORD3 9
#define LOC_COLOR1 10
)";

// The macro renames the body's main, leaving that name free for the epilogue. The line directive
// makes the compiler's messages count from the body's own first line.
const char* const kVertexPrelude = R"(
// The shift of pixel centres, in clip units of the target.
uniform vec2 dx_target;
#define main dx_program_main
#line 1
)";

// The shifts are multiplied by w so that they survive the perspective divide: with w 2 and a shift
// of 0.01, x grows by 0.02 and the divided x by 0.01. Depth goes from 0..w to -w..w, so z 0
// becomes -w and z equal to w stays. The undef must come before the real main.
const char* const kVertexEpilogue = R"(
#undef main
void main()
{
    dx_program_main();
    vec4 p = gl_Position;
    // Every target keeps row 0 first in memory, at the top: y is mirrored.
    p.x += p.w * dx_target.x;
    p.y = p.w * dx_target.y - p.y;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
}
)";

// The reference is compared on the 0..255 scale, after rounding alpha to a whole step: 0.5 becomes
// 128. Without that rounding the equal and not-equal cases would hardly ever meet an exact value.
const char* const kFragmentPrelude = R"(
out vec4 frag_color;
uniform int dx_alphaFunc;
uniform float dx_alphaRef;
bool dx_alpha_pass(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    switch (dx_alphaFunc) {
    case 1: return false;
    case 2: return a < dx_alphaRef;
    case 3: return a == dx_alphaRef;
    case 4: return a <= dx_alphaRef;
    case 5: return a > dx_alphaRef;
    case 6: return a != dx_alphaRef;
    case 7: return a >= dx_alphaRef;
    default: return true;
    }
}
#define main dx_program_main
#line 1
)";

// An early return in the body leaves only the renamed function, so the alpha test still runs on
// whatever colour was written.
const char* const kFragmentEpilogue = R"(
#undef main
void main()
{
    dx_program_main();
    if (!dx_alpha_pass(frag_color.a))
        discard;
}
)";

// Here main is not renamed, because no epilogue follows and the body's own main is the entry
// point.
const char* const kUntestedFragmentPrelude = R"(
out vec4 frag_color;
#line 1
)";

} // namespace

std::string AssembleVertexSource(const std::string& body)
{
    return std::string(kCommonPrelude) + kVertexPrelude + body + kVertexEpilogue;
}

std::string AssembleFragmentSource(const std::string& body, bool alphaTest)
{
    if (!alphaTest)
        return std::string(kCommonPrelude) + kUntestedFragmentPrelude + body;
    return std::string(kCommonPrelude) + kFragmentPrelude + body + kFragmentEpilogue;
}

// With lighting on, vertex colour replaces the material's diffuse only if ff_colorVertex is set
// too, and alpha comes from that diffuse choice. The light direction points away from the light,
// hence the minus: direction (0,0,1) and normal (0,0,-1) give d = 1. Without a normal only the
// ambient and emissive parts remain.
const char* const kFixedFunctionVertex = R"(
layout(location = LOC_POSITION) in vec3 a_position;
layout(location = LOC_NORMAL) in vec3 a_normal;
layout(location = LOC_COLOR0) in vec4 a_color;
layout(location = LOC_TEXCOORD0) in vec2 a_uv;
uniform mat4 ff_world;
uniform mat4 ff_view;
uniform mat4 ff_projection;
uniform bool ff_lighting;
uniform bool ff_hasNormal;
uniform bool ff_hasColor;
uniform bool ff_colorVertex;
uniform vec4 ff_ambient;
uniform vec4 ff_materialDiffuse;
uniform vec4 ff_materialAmbient;
uniform vec4 ff_materialEmissive;
uniform bool ff_lightOn;
uniform vec3 ff_lightDirection;
uniform vec4 ff_lightDiffuse;
uniform vec4 ff_lightAmbient;
out vec4 v_color;
out vec2 v_uv;
void main()
{
    vec4 world = ff_world * vec4(a_position, 1.0);
    gl_Position = ff_projection * (ff_view * world);
    vec4 vertexColor = ff_hasColor ? a_color : vec4(1.0);
    if (ff_lighting) {
        vec4 diffuse = (ff_colorVertex && ff_hasColor) ? a_color : ff_materialDiffuse;
        vec3 c = ff_materialEmissive.rgb + ff_ambient.rgb * ff_materialAmbient.rgb;
        if (ff_lightOn) {
            vec3 n = ff_hasNormal ? normalize(mat3(ff_world) * a_normal) : vec3(0.0);
            float d = max(dot(n, -normalize(ff_lightDirection)), 0.0);
            c += ff_lightAmbient.rgb * ff_materialAmbient.rgb + d * ff_lightDiffuse.rgb * diffuse.rgb;
        }
        v_color = vec4(clamp(c, 0.0, 1.0), diffuse.a);
    } else {
        v_color = vertexColor;
    }
    v_uv = a_uv;
}
)";

// A disabled colour operation ends the stage, so the alpha operation is then ignored as well. An
// argument other than kTexture reads the vertex colour, and an operation not listed in Combine
// returns it.
const char* const kFixedFunctionFragment = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D ff_texture;
uniform bool ff_hasTexture;
uniform int ff_colorOp;
uniform int ff_colorArg1;
uniform int ff_colorArg2;
uniform int ff_alphaOp;
uniform int ff_alphaArg1;
uniform int ff_alphaArg2;
const int kDisable = 1;
const int kSelect1 = 2;
const int kSelect2 = 3;
const int kModulate = 4;
const int kAdd = 5;
const int kSubtract = 6;
const int kTexture = 2;
bool ReadsTexture(int op, int a1, int a2)
{
    if (op == kSelect1)
        return a1 == kTexture;
    if (op == kSelect2)
        return a2 == kTexture;
    if (op == kModulate || op == kAdd || op == kSubtract)
        return a1 == kTexture || a2 == kTexture;
    return false;
}
vec4 Arg(int a, vec4 texel) { return a == kTexture ? texel : v_color; }
vec4 Combine(int op, int a1, int a2, vec4 texel)
{
    // A stage without a texture passes the diffuse colour on wherever it would read one.
    if (!ff_hasTexture && ReadsTexture(op, a1, a2))
        return v_color;
    vec4 x = Arg(a1, texel);
    vec4 y = Arg(a2, texel);
    if (op == kSelect1) return x;
    if (op == kSelect2) return y;
    if (op == kModulate) return x * y;
    if (op == kAdd) return clamp(x + y, 0.0, 1.0);
    if (op == kSubtract) return clamp(x - y, 0.0, 1.0);
    return v_color;
}
void main()
{
    vec4 texel = ff_hasTexture ? texture(ff_texture, v_uv) : vec4(1.0);
    if (ff_colorOp == kDisable) {
        frag_color = v_color;
        return;
    }
    vec3 rgb = Combine(ff_colorOp, ff_colorArg1, ff_colorArg2, texel).rgb;
    float a = ff_alphaOp == kDisable ? v_color.a : Combine(ff_alphaOp, ff_alphaArg1, ff_alphaArg2, texel).a;
    frag_color = vec4(rgb, a);
}
)";

} // namespace gpu
