// The content tool that makes the demo sounds and the test fixtures.
#include "sound/ogg_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Runs the tool on a description and returns the status of std::system, where 0 means success.
// File names are fixed, so a second run in the same directory replaces out.ogg and err.txt; read
// the first result before running again.
int RunTool(const testsupport::TempDir& dir, const std::string& description)
{
    dir.write("in.synth", description);
    const std::string command = std::string(VALNERIA_BUILD_DIR "/tools/oggsynth/oggsynth ")
        + (dir / "in.synth").string() + " " + (dir / "out.ogg").string() + " 2> "
        + (dir / "err.txt").string();
    return std::system(command.c_str());
}

TEST(Oggsynth, TheSameDescriptionGivesTheSameBytesAndExactLength)
{
    const std::string d = "format rate=22050 channels=2 frames=12345\n"
                          "melody start=0 step=0.1 amp=0.3 wave=square notes=C5,F#5,-,Bb4 # a comment\n"
                          "noise start=0.2 dur=0.3 amp=0.2 seed=4\n";
    testsupport::TempDir dir;
    ASSERT_EQ(RunTool(dir, d), 0);
    const auto first = testsupport::readFile(dir / "out.ogg");
    ASSERT_EQ(RunTool(dir, d), 0);
    EXPECT_EQ(testsupport::readFile(dir / "out.ogg"), first);
    const auto pcm = soundtest::ReferenceDecode(soundtest::Bytes(first.begin(), first.end()));
    // Stereo frames take 4 bytes, so 49380 are expected. Vorbis packets decode to even numbers of
    // frames, so an odd length like 12345 comes out right only if the end of the last one is
    // trimmed.
    EXPECT_EQ(pcm.size(), 12345u * 4);
}

TEST(Oggsynth, RejectsABadDescriptionNamingTheLine)
{
    const char* bad[] = {
        "format rate=44100 channels=3 seconds=1\n",
        "format seconds=1\ntone start=0 dur=x freq=440\n",
        "format seconds=1\nmelody step=0.1 notes=H5\n",
        "format seconds=1\nchord notes=C5\n",
        "format seconds=1\ntone dur=1 freq=440 wave=organ\n",
    };
    for (const char* d : bad) {
        // A new directory for each description keeps an earlier err.txt from satisfying the check.
        testsupport::TempDir dir;
        EXPECT_NE(RunTool(dir, d), 0) << d;
        const auto err = testsupport::readFile(dir / "err.txt");
        EXPECT_NE(std::string(err.begin(), err.end()).find("line "), std::string::npos) << d;
    }
}

} // namespace
