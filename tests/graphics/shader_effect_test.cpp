/*
 * Checks the shared list of shader effects. Startup adds four records in a fixed order and looks
 * up their handles, Get loads a record on demand and returns the same one afterwards, and Find
 * only searches. The list is reached through a global function, so tests that count records clear
 * it first.
 */
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using graphicstest::GraphicsFixture;

class ShaderEffects : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // The second line is the faulty one, and the message is expected to name it.
        Start({ { "effect/broken.fx", graphicstest::Bytes("param float4 x\ntechnique T\n") } });
    }
};

TEST_F(ShaderEffects, StartupLoadsFourRecordsInOrderWithTheirHandles)
{
    // Start may already have filled the list; cleared, it shows what this one load adds.
    GetShaderEffects().Clear();
    LoadShaderEffects();
    ShaderEffectList& list = GetShaderEffects();
    ASSERT_EQ(list.size(), 4u);
    const char* names[] = { "effect/psprite.fx", "effect/basic.fx", "effect/psprite2.fx", "effect/mesh.fx" };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ShaderEffect* e = list.at(i);
        EXPECT_STREQ(e->name, names[i]);
        ASSERT_NE(e->effect, nullptr);
        EXPECT_EQ(e->technique, e->effect->GetTechniqueByName("BasicTech"));
        EXPECT_EQ(e->wvp, e->effect->GetParameterByName(nullptr, "g_wvp"));
        EXPECT_EQ(e->texture, e->effect->GetParameterByName(nullptr, "g_texture"));
        EXPECT_NE(e->wvp, nullptr);
        EXPECT_EQ(e->unused, nullptr);
    }
    // What a parameter index means depends on the record: index 0 is g_color in the first, index 1
    // is g_add in the second, index 2 is g_accel in the third.
    EXPECT_EQ(list.at(0)->parameters[0], list.at(0)->effect->GetParameterByName(nullptr, "g_color"));
    EXPECT_EQ(list.at(1)->parameters[1], list.at(1)->effect->GetParameterByName(nullptr, "g_add"));
    EXPECT_EQ(list.at(2)->parameters[2], list.at(2)->effect->GetParameterByName(nullptr, "g_accel"));
    EXPECT_NE(list.at(3)->parameters[0], nullptr);
    // A parameter an effect does not have leaves a null handle.
    EXPECT_EQ(list.at(3)->parameters[1], nullptr);
}

TEST_F(ShaderEffects, LookupsAreByExactNameAndGetLoadsOnce)
{
    ShaderEffectList& list = GetShaderEffects();
    list.Clear();
    ShaderEffect* basic = list.Get("effect/basic.fx");
    EXPECT_EQ(list.Get("effect/basic.fx"), basic);
    EXPECT_EQ(list.Find("effect/basic.fx"), basic);
    EXPECT_EQ(list.Find("effect/Basic.fx"), nullptr);
    // A record made by Get has no handles looked up.
    EXPECT_EQ(basic->technique, nullptr);
    // A name in other letter case makes a second record. It has no effect, since the file is not
    // found under that name.
    ShaderEffect* other = list.Get("effect/BASIC.fx");
    EXPECT_NE(other, basic);
    EXPECT_EQ(other->effect, nullptr);
    EXPECT_EQ(list.size(), 2u);
    // LoadShaderEffects after it still makes exactly the four start-up records, once each.
    LoadShaderEffects();
    // The list held two records, one of them a start-up effect, so only three are added.
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.Find("effect/basic.fx"), basic);
}

TEST_F(ShaderEffects, MissingOrBrokenFilesKeepARecordWithoutEffectAndSayWhy)
{
    struct {
        const char* file;
        const char* reason;
    } cases[] = { { "effect/none.fx", "not in the archive" }, { "effect/broken.fx", "line 2" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        ShaderEffect* e = GetShaderEffects().Get(c.file);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(e->effect, nullptr);
        // The failed record stays in the list, so callers have to test its effect pointer and not
        // the record.
        EXPECT_EQ(GetShaderEffects().Find(c.file), e);
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

} // namespace
