// Loading a script file: the member, the signature, and where the first statement is found.
#include "script_fixture.h"

#include <string>

namespace {

using namespace scripttest;

class ScriptFileTest : public ScriptFixture { };

TEST_F(ScriptFileTest, ASignatureAloneOpensAndItsFirstStepEndsTheScript)
{
    Scripts({ { "only", u8"" } });
    cScenarioPlayer player;
    ASSERT_TRUE(player.Start("only"));
    EXPECT_EQ(player.scriptSize, 16);
    EXPECT_EQ(player.codeSize, 0);
    EXPECT_EQ(GetArchive().archiveIndex, 0);
    EXPECT_EQ(player.Step(), 1);
    EXPECT_TRUE(player.done);
}

TEST_F(ScriptFileTest, FilesWithoutTheSignatureAreRefusedAndTheirPlayerEndsAtOnce)
{
    const struct {
        const char* name;
        std::u8string_view text;
    } cases[] = {
        { "one_blank", u8".signature \"[SCRIPT SYSTEM] \"\n    End" },
        { "lower_case", u8".signature \"[script  system]\"\n    End" },
        { "short", u8".signature \"[SCRIPT  SYSTEM\"" },
        { "empty", u8".signature \"\"" },
    };
    std::vector<std::pair<std::string, std::u8string_view>> scripts;
    for (const auto& c : cases)
        scripts.push_back({ c.name, c.text });
    Scripts(scripts);
    for (const char* name : { "one_blank", "lower_case", "short", "empty", "missing" }) {
        cScenarioPlayer player;
        EXPECT_FALSE(player.Start(name)) << name;
        EXPECT_EQ(player.codeBase, nullptr) << name;
        EXPECT_EQ(GetArchive().archiveIndex, 0) << name;
        EXPECT_EQ(player.Step(), 1) << name;
        EXPECT_TRUE(player.done) << name;
    }
    // Through the holder the player goes in the frame after it starts.
    Run("missing");
    ASSERT_NE(Player(), nullptr);
    Frame();
    EXPECT_EQ(Player(), nullptr);
}

TEST_F(ScriptFileTest, ANameTooLongForAMemberIsAMissingScript)
{
    Scripts({});
    const std::string name(300, 'a');
    cScenarioPlayer player;
    EXPECT_EQ(player.LoadScriptFile(name.c_str()), 3);
    EXPECT_FALSE(player.OpenScript(name.c_str()));
    EXPECT_EQ(player.scriptBuffer, nullptr);
    EXPECT_EQ(GetArchive().archiveIndex, 0);
}

TEST_F(ScriptFileTest, AFailedOpenLeavesNoCodeOfAnEarlierScript)
{
    Scripts({ { "good", u8"    Wait 10" }, { "bad", u8".signature \"[SCRIPT  SYSTEX]\"" } });
    cScenarioPlayer player;
    ASSERT_TRUE(player.OpenScript("good"));
    EXPECT_FALSE(player.OpenScript("bad"));
    EXPECT_EQ(player.codeBase, nullptr);
    EXPECT_EQ(player.codeSize, 0);
    EXPECT_EQ(player.Step(), 1);
    EXPECT_TRUE(player.done);
}

// The scan for the marker steps by two bytes from where it starts: a statement after an odd
// number of stray bytes is passed over, one after an even number runs.
TEST_F(ScriptFileTest, StrayBytesOfOddCountHideTheNextStatementFromTheScan)
{
    Scripts({
        { "odd", u8R"(
    .raw 00
    Assign %0 = 1
    .raw 00
    Assign %1 = 1
    Wait 100)" },
        { "even", u8R"(
    .raw 00 00
    Assign %0 = 1
    .raw 00 00 00 00
    Assign %1 = 1
    Wait 100)" },
    });
    for (const char* name : { "odd", "even" }) {
        Run(name);
        Frame();
        ASSERT_NE(Player(), nullptr);
        EXPECT_EQ(Player()->variables[0], std::string(name) == "even" ? 1 : 0) << name;
        EXPECT_EQ(Player()->variables[1], 1) << name;
        EXPECT_EQ(Player()->waitCounter, 100) << name;
    }
}

} // namespace
