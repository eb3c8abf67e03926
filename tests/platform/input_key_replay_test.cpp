/*
 * Checks scripted keyboard input: the replay text format, and how a keyboard picks its source of
 * keys. Parse turns text into steps, and NextFrame hands out one frame of keys per call. A
 * keyboard settles its source when it is created, taking an installed KeySource first and
 * otherwise the file named by the environment variable, so tests set these up before
 * CreateKeyboard.
 */
#include "platform/input/input_events.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/input/key_replay.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace plat::input;

std::set<int> DownCodes(const KeyboardState& keys)
{
    std::set<int> codes;
    for (int code = 0; code < 256; ++code) {
        if (keys[code] & kDownBit)
            codes.insert(code);
    }
    return codes;
}

std::vector<std::set<int>> Play(KeyReplay& replay, int frames)
{
    std::vector<std::set<int>> played;
    for (int i = 0; i < frames; ++i) {
        KeyboardState keys;
        // Starting with every byte set shows whether NextFrame overwrites the whole record; a byte
        // left alone would turn up as a key held down.
        keys.fill(0xFF);
        replay.NextFrame(keys);
        played.push_back(DownCodes(keys));
    }
    return played;
}

TEST(KeyReplay, StepsHoldTheirKeysForTheirFramesThenAllKeysAreUp)
{
    // A line is a frame count followed by the codes held for that long. Blank and comment lines
    // take no frames, a count alone is a frame with no keys, and tabs, a carriage return and a
    // missing final newline are accepted. The steps last 2 + 1 + 1 + 1 = 5 frames, so the last two
    // of the seven played are past the end.
    auto replay = KeyReplay::Parse("2 44   # Z for two frames\n"
                                   "\n"
                                   "# a comment line\n"
                                   "1\n"
                                   "\t1 200\t44\r\n"
                                   "1 255 0",
        "test");
    ASSERT_TRUE(replay);
    const std::vector<std::set<int>> expected = { { 44 }, { 44 }, {}, { 200, 44 }, { 255, 0 }, {}, {} };
    EXPECT_EQ(Play(*replay, 7), expected);
}

TEST(KeyReplay, MalformedLinesRejectTheReplayNamingTheLine)
{
    const char* cases[] = {
        "1 44\n0 44\n", // no frames
        "1 44\n-3\n",
        "1 44\nx 44\n",
        "1 44\n2 256\n",
        "1 44\n2 -1\n",
        "1 44\n2 4a\n",
        "1 44\n1.5 44\n",
        "1 44\n99999999999999999999 1\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(KeyReplay::Parse(text, "bad.txt"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.txt:2:"), std::string::npos);
    }
}

TEST(KeyReplay, EmptyReplayReadsAllKeysUp)
{
    // Text without steps is a valid replay, unlike a malformed one, and is past its end from the
    // first frame.
    auto replay = KeyReplay::Parse("# nothing\n", "empty");
    ASSERT_TRUE(replay);
    EXPECT_EQ(Play(*replay, 2), (std::vector<std::set<int>> { {}, {} }));
}

class ReplayKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEventState();
        system = InputSystem::Create();
        ASSERT_TRUE(system);
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so leaving it set would make keyboards in
        // later tests replay a file.
        unsetenv("VALNERIA_INPUT_REPLAY");
        ResetEventState();
    }

    testsupport::TempDir dir;
    std::unique_ptr<InputSystem> system;
};

TEST_F(ReplayKeyboardTest, KeyboardPlaysTheNamedFileAndIgnoresRealKeys)
{
    dir.write("keys.txt", "1 1\n1 45\n");
    setenv("VALNERIA_INPUT_REPLAY", (dir / "keys.txt").c_str(), 1);
    auto keyboard = system->CreateKeyboard();
    ASSERT_TRUE(keyboard);
    ASSERT_EQ(keyboard->Acquire(), Result::Ok);

    // Z has code 44, which the file does not use, so a real key leaking through would show up in
    // the sets below.
    SDL_Event press {};
    press.type = SDL_KEYDOWN;
    press.key.keysym.scancode = SDL_SCANCODE_Z;
    ProcessEvent(press);

    std::vector<std::set<int>> read;
    // The file holds two frames; the third read is past its end and finds no keys down.
    for (int i = 0; i < 3; ++i) {
        KeyboardState keys {};
        ASSERT_EQ(keyboard->Read(keys), Result::Ok);
        read.push_back(DownCodes(keys));
    }
    EXPECT_EQ(read, (std::vector<std::set<int>> { { 1 }, { 45 }, {} }));
}

// A source that reports how often it was read, with Escape down in every read.
class CountingSource : public KeySource {
public:
    void NextFrame(KeyboardState& out) override
    {
        out = {};
        out[kKeyEscape] = kDownBit;
        ++reads;
    }
    int reads = 0;
};

TEST_F(ReplayKeyboardTest, AnInstalledKeySourceWinsOverTheReplayFileUntilCleared)
{
    dir.write("keys.txt", "1 45\n");
    setenv("VALNERIA_INPUT_REPLAY", (dir / "keys.txt").c_str(), 1);
    CountingSource source;
    SetKeySource(&source);
    auto keyboard = system->CreateKeyboard();
    // Clearing straight after creation shows that the keyboard keeps the source it was created
    // with. It holds on to the caller's object, so the source is declared before the keyboard and
    // outlives it.
    SetKeySource(nullptr);
    ASSERT_TRUE(keyboard);
    KeyboardState keys {};
    EXPECT_EQ(keyboard->Read(keys), Result::NotAcquired);
    EXPECT_EQ(source.reads, 0) << "a failed read takes no frame of the source";
    ASSERT_EQ(keyboard->Acquire(), Result::Ok);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(keyboard->Read(keys), Result::Ok);
        EXPECT_EQ(DownCodes(keys), std::set<int> { kKeyEscape });
    }
    EXPECT_EQ(source.reads, 2);

    // Cleared: the next keyboard plays the file again.
    auto replayed = system->CreateKeyboard();
    ASSERT_TRUE(replayed);
    ASSERT_EQ(replayed->Acquire(), Result::Ok);
    ASSERT_EQ(replayed->Read(keys), Result::Ok);
    EXPECT_EQ(DownCodes(keys), std::set<int> { 45 });
}

TEST_F(ReplayKeyboardTest, UnreadableOrMalformedReplayFailsKeyboardCreation)
{
    dir.write("bad.txt", "1 300\n");
    // One path cannot be opened, the other holds code 300, above the top code of 255. Both must
    // give no keyboard and name the path on stderr, rather than fall back to real keys.
    for (const auto& path : { dir / "missing.txt", dir / "bad.txt" }) {
        SCOPED_TRACE(path);
        setenv("VALNERIA_INPUT_REPLAY", path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(system->CreateKeyboard());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(path.string()), std::string::npos);
    }
}

} // namespace
