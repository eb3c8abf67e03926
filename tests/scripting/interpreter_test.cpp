// The interpreter: operand encodings, If and Assign, unknown opcodes, the end of the code, jumps
// that leave the code, and the statement budget of a frame.
#include "graphics/fake_clock.h"
#include "script_fixture.h"

#include <limits>
#include <string>

namespace {

using namespace scripttest;

constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

class InterpreterTest : public ScriptFixture {
protected:
    // The script "t" started in slot 0 with these variables, after its first frame; null when
    // it has ended.
    cScenarioPlayer* RunFirstFrame(
        std::u8string_view text, std::initializer_list<std::pair<int, std::int32_t>> vars = {})
    {
        Scripts({ { "t", text } });
        Run("t");
        for (const auto& [index, value] : vars)
            Player()->variables[index] = value;
        Frame();
        return Player();
    }
};

TEST_F(InterpreterTest, OperandsDecodeByTheirEncoding)
{
    const struct {
        const char* what;
        std::u8string_view text;
        int variable;
        std::int32_t expected;
    } cases[] = {
        // Assign of the immediate written as FF FF.
        { "immediate 0xFFFF is -1", u8".op 15\n.raw 00 00 00 00 FF FF\nWait 9", 0, -1 },
        { "variable 30 reads 0", u8"Assign %1 = 5\nAssign %1 = %30\nWait 9", 1, 0 },
        { "variable 0xFFFF reads 0", u8"Assign %1 = 5\nAssign %1 = %-1\nWait 9", 1, 0 },
        { "a variable's value", u8"Assign %2 = 7\nAssign %1 = %2\nAssign %1 *= %2\nWait 9", 1, 49 },
        // GetGold without the marker: variable 0, and the next statement follows at once.
        { "X without its marker", u8".op 97\nAssign %1 = 3\nWait 9", 0, 100 },
        { "X writes the variable named", u8"GetGold %4\nWait 9", 4, 100 },
        // MoveLayer's unused fifth operand given as a variable: passed over whole.
        { "a variable in an unused operand", u8"MoveLayer 0 1 2 3 %5\nAssign %1 = 8\nWait 9", 1, 8 },
    };
    for (const auto& c : cases) {
        cScenarioPlayer* player = RunFirstFrame(c.text);
        ASSERT_NE(player, nullptr) << c.what;
        EXPECT_EQ(player->variables[c.variable], c.expected) << c.what;
        EXPECT_EQ(player->waitCounter, 9) << c.what << ": the script went on in step";
    }
}

TEST_F(InterpreterTest, WritesToVariablesOutsideTheThirtyAreDropped)
{
    cScenarioPlayer* player
        = RunFirstFrame(u8"GetGold %30\nGetGold %-1\nAssign %30 = 4\nAssign %-1 = 4\nWait 9");
    ASSERT_NE(player, nullptr);
    for (std::int32_t v : player->variables)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(player->waitCounter, 9);
}

TEST_F(InterpreterTest, StringsKeepAtMost255BytesAndArePassedWhole)
{
    const std::string bytes255(255, 'b');
    const std::string text = ".raw 26 26 00 38 00 00 00 00 00 00 01 2C \"" + std::string(300, 'a') + "\"\n"
        + "SetChoice 1 \"" + bytes255 + "\"\nSetChoice 2 \"\"\nWait 9";
    cScenarioPlayer* player
        = RunFirstFrame(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(std::string(player->choiceTexts[0]), std::string(255, 'a'));
    EXPECT_EQ(std::string(player->choiceTexts[1]), bytes255);
    EXPECT_EQ(player->choiceTexts[2][0], '\0');
    EXPECT_EQ(player->waitCounter, 9);
}

TEST_F(InterpreterTest, FloatsAreLittleEndianSingles)
{
    // 1.5 is 3F C0 00 00; -2 is C0 00 00 00.
    RunFirstFrame(u8".op 32\n.raw 00 00 C0 3F 00 00 00 C0 00 00 96 43\nWait 9");
    const Camera& camera = *owner->currentCamera;
    EXPECT_EQ(camera.position.x, 1.5f);
    EXPECT_EQ(camera.position.y, -2.0f);
    EXPECT_EQ(camera.position.z, 300.0f);
    EXPECT_EQ(camera.position.w, 1.0f);
}

TEST_F(InterpreterTest, IfComparesSignedValuesByItsOperatorCode)
{
    const struct {
        const char8_t* condition;
        bool holds;
    } cases[] = {
        { u8"3 == 3", true },
        { u8"3 == 4", false },
        { u8"3 != 4", true },
        { u8"-1 < 0", true },
        { u8"0 < -1", false },
        { u8"4 > 3", true },
        { u8"3 <= 3", true },
        { u8"4 <= 3", false },
        { u8"3 >= 3", true },
        { u8"2 >= 3", false },
        { u8"0 | 0", false },
        { u8"0 | 2", true },
        { u8"1 & 2", false },
        { u8"3 & 2", true },
        { u8"5 ^ 5", false },
        { u8"5 ^ 4", true },
        { u8"3 #8 3", false },
        { u8"3 #15 3", false },
        { u8"%0 == -32768", true },
    };
    for (const auto& c : cases) {
        const std::u8string text
            = std::u8string(u8"If ") + c.condition + u8" else skip\n" + u8"Assign %1 = 1\nskip:\nWait 9";
        cScenarioPlayer* player = RunFirstFrame(text, { { 0, -32768 } });
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->variables[1], c.holds ? 1 : 0) << reinterpret_cast<const char*>(c.condition);
    }
}

TEST_F(InterpreterTest, AssignCombinesWithWrappingAndGuardedDivision)
{
    const struct {
        std::int32_t initial;
        const char8_t* operation;
        std::int32_t expected;
    } cases[] = {
        { 5, u8"= -7", -7 },
        { 5, u8"+= 3", 8 },
        { 5, u8"-= 8", -3 },
        { 5, u8"*= -4", -20 },
        { -7, u8"/= 2", -3 }, // toward zero
        { 7, u8"/= -2", -3 },
        { 9, u8"/= 0", 9 },
        { kLeast, u8"/= -1", kLeast },
        { kMost, u8"+= 1", kLeast },
        { kLeast, u8"-= 1", kMost },
        { 1 << 30, u8"*= 4", 0 },
        { 9, u8"#3 5", 9 },
        { 9, u8"#13 5", 9 },
    };
    for (const auto& c : cases) {
        const std::u8string text = std::u8string(u8"Assign %3 ") + c.operation + u8"\nWait 9";
        cScenarioPlayer* player = RunFirstFrame(text, { { 3, c.initial } });
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->variables[3], c.expected)
            << c.initial << " " << reinterpret_cast<const char*>(c.operation);
    }
}

TEST_F(InterpreterTest, AssignsIndexIsAValueSoAVariableCanNameTheDestination)
{
    cScenarioPlayer* player = RunFirstFrame(u8"Assign %2 = 5\nAssign [%2] = 11\nAssign [%9] += 2\nWait 9");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->variables[5], 11);
    EXPECT_EQ(player->variables[2], 5);
    EXPECT_EQ(player->variables[0], 2) << "variable 9 holds 0: the destination is variable 0";
}

TEST_F(InterpreterTest, AnUnknownOpcodeTakesItsHeaderAndTheScanGoesOn)
{
    cScenarioPlayer* player = RunFirstFrame(u8R"(
    .op 200
    Assign %0 = 1
    .op 114
    .raw 00 01
    Assign %1 = 2
    .op 5
    Assign %2 = 3
    Wait 9)");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->variables[0], 1);
    EXPECT_EQ(player->variables[1], 2);
    EXPECT_EQ(player->variables[2], 3);
}

// A statement cut off by the end of the file ends the script as End does, after what came
// before it ran.
TEST_F(InterpreterTest, AStatementCutOffByTheEndEndsTheScript)
{
    const struct {
        const char* what;
        std::u8string_view tail;
    } cases[] = {
        { "marker alone", u8".raw 26 26" },
        { "one byte", u8".raw 26" },
        { "header without its reserved bytes", u8".raw 26 26 00 14" },
        { "value", u8".raw 26 26 00 00 00 00 00 00 00" },
        { "variable marker", u8".raw 26 26 00 00 00 00 00 00 25 4C 00" },
        { "variable", u8".raw 26 26 00 3A 00 00 00 00 25 4C 01" },
        { "float", u8".raw 26 26 00 20 00 00 00 00 00 00 80 3F 00 00" },
        { "string length", u8".raw 26 26 00 0A 00 00 00 00 00" },
        { "string bytes", u8".raw 26 26 00 0A 00 00 00 00 00 05 61 62" },
        { "operator code", u8".raw 26 26 00 0F 00 00 00 00 00 01 00" },
        { "jump", u8".raw 26 26 00 0E 00 00 00 00 00 00 00" },
        { "jump of If", u8".raw 26 26 00 0D 00 00 00 00 00 01 00 11 00 01 26 26 00 0E 00 00 00 00 00 00" },
    };
    for (const auto& c : cases) {
        const std::u8string text = std::u8string(u8"GetGold %4\n") + std::u8string(c.tail);
        Scripts({ { "t", text } });
        Run("t");
        cScenarioPlayer* player = Player();
        ASSERT_EQ(player->Step(), 0);
        EXPECT_EQ(player->variables[4], 100) << c.what;
        for (int i = 0; i < 4 && !player->done; ++i)
            player->Step();
        EXPECT_TRUE(player->done) << c.what;
    }
}

TEST_F(InterpreterTest, TheEndOfTheCodeClosesAnOpenWindowFirst)
{
    Scripts({ { "t", u8"ShowMessageWindow 1\n.raw 26 26 00" } });
    Run("t");
    FramesUntil([this] { return Player() == nullptr || Player()->endAfterClose; });
    ASSERT_NE(Player(), nullptr);
    EXPECT_FALSE(Player()->messageWindow.visible);
    EXPECT_FALSE(Player()->done);
    const int frames = FramesUntil([this] { return Player() == nullptr; });
    EXPECT_EQ(frames, 17) << "the window slides out before the player goes";
}

// A target below 16 leads into the signature (positions -16 to -1), which holds no marker:
// the scan passes it and goes on into the code at the target's parity.
TEST_F(InterpreterTest, TargetsInTheSignatureAreScannedOnIntoTheCode)
{
    // Even: the first statement again, until the loop has run twice.
    for (const char8_t* target : { u8"0", u8"14" }) {
        const std::u8string text = std::u8string(u8"Assign %0 += 1\nIf %0 >= 2 else ") + target + u8"\nWait 9";
        cScenarioPlayer* player = RunFirstFrame(text);
        ASSERT_NE(player, nullptr) << reinterpret_cast<const char*>(target);
        EXPECT_EQ(player->variables[0], 2) << reinterpret_cast<const char*>(target);
    }
    // Odd: the string of three bytes puts Assign %1 at an odd offset, the first marker that
    // the scan from -1 finds.
    cScenarioPlayer* player
        = RunFirstFrame(u8"Assign %0 += 1\nIf %0 >= 2 else 15\nShowName \"abc\"\nAssign %1 = 5\nWait 9");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->variables[0], 1);
    EXPECT_EQ(player->variables[1], 5);
    EXPECT_EQ(player->messageWindow.name.cellCount, 0) << "the name was passed over";
}

// A target that would lead before the file, or to the end of the code or beyond, ends the
// script.
TEST_F(InterpreterTest, JumpsOutsideTheFileEndTheScript)
{
    for (const char8_t* target :
        { u8"L_end", u8"2000", u8"0x7FFFFFFF", u8"0x80000010", u8"0xFFFFFFF0", u8"0xFFFFFFFF" }) {
        const std::u8string text = std::u8string(u8"GetGold %4\nGoto ") + target + u8"\nWait 9\nL_end:";
        Scripts({ { "t", text } });
        Run("t");
        cScenarioPlayer* player = Player();
        player->Step();
        player->Step();
        EXPECT_EQ(player->Step(), 1) << reinterpret_cast<const char*>(target);
        EXPECT_TRUE(player->done) << reinterpret_cast<const char*>(target);
        EXPECT_EQ(player->waitCounter, 0) << reinterpret_cast<const char*>(target);
    }
    EXPECT_EQ(RunFirstFrame(u8"If 0 == 1 else 0xFFFFFFF0\nWait 9"), nullptr);
}

TEST_F(InterpreterTest, AJumpIntoAStatementResynchronisesToTheNextMarker)
{
    // File offset 0x1E lies in the header of ShowName; the scan from there passes the string
    // (of even length) and finds Assign.
    cScenarioPlayer* player = RunFirstFrame(u8R"(
    Goto 0x1E
    ShowName "abcdef"
    Assign %0 = 1
    Wait 9)");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->variables[0], 1);
    EXPECT_EQ(player->messageWindow.name.cellCount, 0);
}

TEST_F(InterpreterTest, AScriptThatNeverYieldsRunsItsBudgetAFrameAndTheProgramGoesOn)
{
    const graphicstest::FakeClock still(1000); // the count alone ends the frame
    cScenarioPlayer* player = RunFirstFrame(u8"loop:\n    Assign %0 += 1\n    Goto loop");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->variables[0], cScenarioPlayer::kStatementBudget / 2);
    Frame();
    EXPECT_EQ(player->variables[0], cScenarioPlayer::kStatementBudget);
    // Stray bytes count as statements too: a file of nothing but them ends in time.
    Scripts({ { "t", u8".raw 00 00 00 00" } });
    Run("t", 1);
    Frame();
    EXPECT_EQ(Player(1), nullptr);
}

// Statements that take long (maps and pictures loaded) would make a frame of the budget last
// seconds: past kStatementsBeforeTimeLimit statements, the frame also ends once they have taken
// kRunawayMilliseconds, and so do the next frames from their first statement until the script
// yields. Here the clock moves a millisecond at every reading; %0 counts the loop's rounds of
// three statements, and %1 = 1 sends the script to a yield.
TEST_F(InterpreterTest, ARunawayScriptAlsoStopsAfterItsTimeOnceItHasRunAThousandStatements)
{
    const graphicstest::FakeClock ticking(5000, 1);
    testing::internal::CaptureStderr();
    cScenarioPlayer* player = RunFirstFrame(u8R"(loop:
    Assign %0 += 1
    If %1 == 0 else pause
    Goto loop
pause:
    Assign %1 = 0
    Wait 1
    Goto loop)");
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(player, nullptr);
    // 1007 statements: the 1000th reads 1 ms after the start, the 1007th 8 ms.
    constexpr int kRun
        = cScenarioPlayer::kStatementsBeforeTimeLimit + cScenarioPlayer::kRunawayMilliseconds - 1;
    EXPECT_EQ(player->variables[0], (kRun + 2) / 3);
    EXPECT_NE(said.find("script t: " + std::to_string(kRun) + " statements without a yield in one frame"),
        std::string::npos)
        << said;
    auto roundsOfAFrame = [&] {
        const std::int32_t before = player->variables[0];
        Frame();
        return player->variables[0] - before;
    };
    const int stillRunningAway = roundsOfAFrame();
    EXPECT_GE(stillRunningAway, 2) << "8 statements";
    EXPECT_LE(stillRunningAway, 3) << "8 statements";
    player->variables[1] = 1;
    Frame(); // to the yield
    Frame(); // the wait
    EXPECT_EQ(player->variables[1], 0);
    EXPECT_GE(roundsOfAFrame(), cScenarioPlayer::kStatementsBeforeTimeLimit / 3)
        << "after a yield, the count comes first again";
}

} // namespace
