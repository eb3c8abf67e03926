/*
 * Checks the effect runtime, from the parser of the line-based effect text to the draws that
 * follow. The fixture builds an effect from kEffect on a device whose recording backend logs the
 * draws with their uniforms, states and texture. A test sets parameters, goes through Begin,
 * BeginPass, Draw, EndPass and End in that order, and reads what reached the program. The source
 * tests need no device and look at the parser's result or error, and the last test loads effect
 * files from the source tree.
 */
#include "platform/d3dx/effect.h"
#include "platform/gpu/recording_backend.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace gpu;

// The tests rely on its details: BasicTech comes first and so is the technique used when none is
// set, its pass 0 names no states while pass 1 does, and the defaults are read back as uniforms,
// such as 0.5 for the green of g_color.
const char* const kEffect = R"(# test effect
param float4x4 g_wvp
param float4 g_color = 1 0.5 0.25 1
param float g_time
param bool g_loop = true
param texture g_texture
sampler s_texture g_texture filter=point address=clamp
vertex vs
layout(location = LOC_POSITION) in vec3 p;
void main() { gl_Position = g_wvp * vec4(p, 1.0); }
end
fragment fs
void main() { frag_color = texture(s_texture, vec2(0.0)) * g_color; }
end
technique BasicTech
pass 0 vs fs
pass 1 vs fs AlphaBlendEnable=true SrcBlend=SrcAlpha DestBlend=One ZWriteEnable=false
technique Other
pass 0 vs fs CullMode=None
)";

class EffectRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RecordingBackend>();
        // The device takes ownership of the backend; the bare pointer kept in log is good until
        // the device is released.
        log = backend.get();
        device = new Device(std::move(backend), PresentParams { 64, 64 }, 0);
        std::string error;
        ASSERT_EQ(dx::CreateEffect(device, kEffect, std::strlen(kEffect), &effect, &error), kOk) << error;
    }
    void TearDown() override
    {
        if (effect)
            effect->Release();
        device->Release();
    }
    void Draw()
    {
        // Three vertices of three floats, 12 bytes apart; their values do not matter, since the
        // tests read the logged state.
        float tri[9] = {};
        device->SetFVF(kFvfXyz);
        ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, 12), kOk);
    }

    Device* device = nullptr;
    RecordingBackend* log = nullptr;
    dx::Effect* effect = nullptr;
};

TEST(EffectSource, MalformedFilesFailWithTheLine)
{
    const std::string body = "vertex v\nvoid main(){}\nend\nfragment f\nvoid main(){}\nend\n";
    struct Case {
        const char* what;
        std::string text;
        // Text the error must contain; an empty one is found in any message, so in those cases the
        // line goes unchecked.
        const char* line;
    } cases[] = {
        { "empty", "", "" },
        { "no technique", body, "line 6" },
        { "unknown type", "param float5 x\n", "line 1" },
        { "unknown statement", "bogus\n", "line 1" },
        { "pass numbering", body + "technique T\npass 1 v f\n", "line 8" },
        { "unknown state", body + "technique T\npass 0 v f Fog=true\n", "line 8" },
        { "unknown value", body + "technique T\npass 0 v f SrcBlend=Most\n", "line 8" },
        { "missing program", body + "technique T\npass 0 v g\n", "line 8" },
        { "unterminated program", "vertex v\nvoid main(){}\n", "line 2" },
        { "sampler of a non-texture", "param float x\nsampler s x\n", "line 2" },
        { "wrong default count", "param float4 c = 1 2\n", "line 1" },
        { "technique without pass", body + "technique T\n", "line 7" },
        { "binary", std::string("param\0float x\n", 14), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dx::EffectSource source;
        std::string error;
        EXPECT_FALSE(dx::ParseEffectSource(c.text.data(), c.text.size(), &source, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

// The device hands int and bool parameters to their uniforms as ints, so their defaults must be
// numbers that an int holds; floats take any.
TEST(EffectSource, IntAndBoolDefaultsAreNumbersAnIntHolds)
{
    const std::string program
        = "vertex v\nvoid main(){}\nend\nfragment f\nvoid main(){}\nend\ntechnique T\npass 0 v f\n";
    // The limits are those of a 32-bit int as floats can express them: -2^31 is exact and fits,
    // 2^31 does not, and the next float below it is 2^31 - 128 = 2147483520. In the array case the
    // first value is good and the second must still be checked.
    struct Case {
        const char* param;
        bool kept;
        float value;
    } cases[] = {
        { "param int n = nan", false, 0 },
        { "param bool n = inf", false, 0 },
        { "param int n = -inf", false, 0 },
        { "param bool n = 1e39", false, 0 }, // past a float: read as infinity
        { "param int n = 2147483648", false, 0 },
        { "param int n = -3e9", false, 0 },
        { "param int[2] n = 1 nan", false, 0 },
        { "param int n = -2147483648", true, -2147483648.0f },
        { "param int n = 2147483520", true, 2147483520.0f }, // the largest float below 2^31
        { "param bool n = true", true, 1.0f },
        { "param float n = 1e39", true, std::numeric_limits<float>::infinity() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        const std::string text = "param float x\n" + std::string(c.param) + "\n" + program;
        dx::EffectSource source;
        std::string error;
        ASSERT_EQ(dx::ParseEffectSource(text.data(), text.size(), &source, &error), c.kept) << error;
        if (c.kept)
            EXPECT_EQ(source.params[1].defaults[0], c.value);
        else
            EXPECT_NE(error.find("line 2: default"), std::string::npos) << error;
    }
}

TEST_F(EffectRuntime, HandlesAreFoundByExactName)
{
    EXPECT_NE(effect->GetTechniqueByName("BasicTech"), nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("basictech"), nullptr);
    EXPECT_NE(effect->GetParameterByName(nullptr, "g_wvp"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "g_add"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "BasicTech"), nullptr);
    // A technique handle is not a parameter and the other way round.
    EXPECT_LT(effect->SetFloat(effect->GetTechniqueByName("BasicTech"), 1.0f), 0);
    EXPECT_LT(effect->SetTechnique(effect->GetParameterByName(nullptr, "g_time")), 0);
    // Types must agree.
    dx::Matrix m;
    // A name is accepted in place of a handle, so the failure comes from the type: g_color is a
    // float4 and g_wvp a matrix.
    EXPECT_LT(effect->SetMatrix("g_color", &m), 0);
    dx::Vec4 v { 1, 2, 3, 4 };
    EXPECT_LT(effect->SetVector("g_wvp", &v), 0);
}

TEST_F(EffectRuntime, MatricesReachTheProgramInRowOrderAtBeginPassAndCommit)
{
    // The translation sits in the last row, so in row order 7, 8 and 9 are elements 12, 13 and 14.
    dx::Matrix m = dx::MatrixTranslation(7, 8, 9);
    effect->SetTechnique(effect->GetTechniqueByName("BasicTech"));
    effect->SetMatrix("g_wvp", &m);
    ASSERT_EQ(effect->Begin(nullptr, 0), kOk);
    ASSERT_EQ(effect->BeginPass(0), kOk);
    Draw();
    dx::Vec4 red { 1, 0, 0, 1 };
    // Set inside a pass, a value waits for CommitChanges: the second draw still has the default
    // green 0.5, the third has the 0 of red.
    effect->SetVector("g_color", &red);
    Draw(); // not committed yet
    effect->CommitChanges();
    Draw();
    effect->EndPass();
    effect->End();
    ASSERT_EQ(log->draws.size(), 3u);
    const auto* wvp = log->draws[0].FindUniform("g_wvp");
    ASSERT_NE(wvp, nullptr);
    EXPECT_EQ(wvp[12], 7.0f);
    EXPECT_EQ(wvp[14], 9.0f);
    EXPECT_EQ(log->draws[1].FindUniform("g_color")[1], 0.5f);
    EXPECT_EQ(log->draws[2].FindUniform("g_color")[1], 0.0f);
    EXPECT_EQ(log->draws[2].FindUniform("g_loop")[0], 1.0f);
    EXPECT_EQ(log->draws[2].FindUniform("s_texture")[0], 0.0f);
    // The sampler's states are the pass's.
    EXPECT_EQ(log->draws[0].sampler0[static_cast<int>(SamplerState::AddressU)], kAddressClamp);
    EXPECT_EQ(log->draws[0].sampler0[static_cast<int>(SamplerState::MinFilter)], kFilterPoint);
}

TEST_F(EffectRuntime, EndRestoresPassStatesUnlessAskedNotTo)
{
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    for (uint32_t flags : { 0u, uint32_t(dx::kFxDoNotSaveState) }) {
        SCOPED_TRACE(flags);
        // Set again each round, because the round before may have left the pass's values.
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        uint32_t passes = 0;
        ASSERT_EQ(effect->Begin(&passes, flags), kOk);
        EXPECT_EQ(passes, 2u);
        // The technique has passes 0 and 1; a refused index must not prevent the BeginPass that
        // follows.
        EXPECT_LT(effect->BeginPass(2), 0);
        ASSERT_EQ(effect->BeginPass(1), kOk);
        EXPECT_NE(device->GetProgram(), nullptr);
        Draw();
        EXPECT_EQ(log->draws.back().Get(RenderState::DestBlend), kBlendOne);
        EXPECT_EQ(log->draws.back().Get(RenderState::ZWriteEnable), 0u);
        effect->EndPass();
        effect->End();
        // The program is unbound with either flag; the flag decides only about the render states.
        EXPECT_EQ(device->GetProgram(), nullptr);
        bool saved = flags == 0;
        // With flags 0 End brings back the caller's blend and ZWriteEnable 1; otherwise the values
        // of pass 1 stay on the device.
        EXPECT_EQ(device->state().Get(RenderState::DestBlend), saved ? kBlendInvSrcAlpha : kBlendOne);
        EXPECT_EQ(device->state().Get(RenderState::ZWriteEnable), saved ? 1u : 0u);
    }
}

TEST_F(EffectRuntime, PassZeroInheritsTheCallersBlendStates)
{
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendZero);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcColor);
    // Pass 0 of BasicTech lists no states, so the caller's blend must reach the draw unchanged.
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    Draw();
    effect->EndPass();
    effect->End();
    EXPECT_EQ(log->draws.back().Get(RenderState::SrcBlend), kBlendZero);
    EXPECT_EQ(log->draws.back().Get(RenderState::DestBlend), kBlendInvSrcColor);
}

TEST_F(EffectRuntime, TexturesAreBoundAtBeginPassAndUnboundAtEnd)
{
    Texture* t = nullptr;
    device->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, &t);
    effect->SetTexture("g_texture", t);
    t->Release(); // the effect keeps its own reference
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    EXPECT_EQ(device->GetTexture(0), t);
    Draw();
    effect->EndPass();
    effect->End();
    EXPECT_EQ(log->draws.back().texture0, t);
    EXPECT_EQ(device->GetTexture(0), nullptr);
    // Makes the effect drop its reference while the device is still alive.
    effect->SetTexture("g_texture", nullptr);
}

TEST(EffectFiles, TheGamesEffectsLoad)
{
    Device* device = new Device(std::make_unique<RecordingBackend>(), PresentParams { 64, 64 }, 0);
    struct {
        const char* file;
        std::vector<const char*> params;
        uint32_t passes;
    } files[] = {
        { "basic.fx", { "g_wvp", "g_texture", "g_color", "g_add" }, 2 },
        { "psprite.fx", { "g_wvp", "g_texture", "g_color" }, 1 },
        { "psprite2.fx", { "g_wvp", "g_texture", "g_time", "g_loop", "g_accel", "g_pointScale" }, 1 },
        { "mesh.fx", { "g_wvp", "g_texture", "g_color" }, 1 },
        { "composite.fx", { "g_wvp", "g_texture" }, 1 },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // A file that cannot be read gives an empty text, which the parser refuses, so it shows as
        // a failure with the file's name.
        std::ifstream in(std::string(VALNERIA_SOURCE_DIR) + "/assets/effect/" + f.file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        dx::Effect* e = nullptr;
        std::string error;
        ASSERT_EQ(dx::CreateEffect(device, s.data(), s.size(), &e, &error), kOk) << error;
        EXPECT_NE(e->GetTechniqueByName("BasicTech"), nullptr);
        for (const char* p : f.params)
            EXPECT_NE(e->GetParameterByName(nullptr, p), nullptr) << p;
        uint32_t passes = 0;
        // No technique is set, so the count is that of the one an effect starts with.
        e->Begin(&passes, 0);
        e->End();
        EXPECT_EQ(passes, f.passes);
        e->Release();
    }
    device->Release();
}

} // namespace
