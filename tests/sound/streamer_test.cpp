#include "sound/streamer_fixture.h"

#include <cmath>

namespace {

using Dix::SoundStreamer;
using soundtest::Bytes;
using soundtest::StreamerTest;

// The mix of a 44.1 kHz sound at full volume is the reference decode itself (mono in
// both channels).
std::vector<int16_t> AsMixed(const std::vector<int16_t>& pcm, int channels)
{
    if (channels == 2)
        return pcm;
    std::vector<int16_t> out;
    for (int16_t s : pcm) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

struct EndCase {
    double seconds;
    long frames;
    int channels;
    bool loop;
};

std::string Describe(const EndCase& c)
{
    return std::to_string(c.frames) + (c.loop ? " looping" : " once");
}

class EndOfSound : public StreamerTest, public ::testing::WithParamInterface<EndCase> { };

// A sound plays whole and stops at the first tick after the later of its end and the
// buffer's one second.
TEST_P(EndOfSound, PlaysWholeAndStopsAtItsEnd)
{
    const EndCase c = GetParam();
    const Bytes enc = soundtest::Tone(c.frames, c.channels, 44100, 330 + c.frames % 500);
    const auto ref = AsMixed(soundtest::Samples(soundtest::ReferenceDecode(enc)), c.channels);
    ASSERT_TRUE(Load(enc));
    streamer_.StartOnce();
    const double stop = RunToStop();
    const double due = std::max(c.seconds, 1.0);
    EXPECT_GE(stop, due - 1e-9) << Describe(c);
    EXPECT_LE(stop, due + 0.1 + 1e-9) << Describe(c);

    ASSERT_GE(mixed_.size(), ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), mixed_.begin())) << Describe(c);
    EXPECT_TRUE(std::all_of(mixed_.begin() + ref.size(), mixed_.end(), [](int16_t s) { return s == 0; }));

    // Stopped and rewound: the buffer holds the first second again, played from 0.
    Bytes first = soundtest::ReferenceDecode(enc);
    first.resize(streamer_.Buffer()->Bytes(), 0);
    EXPECT_EQ(BufferBytes(), first) << Describe(c);
    uint32_t play = 1;
    streamer_.Buffer()->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    EXPECT_FALSE(streamer_.Buffer()->IsPlaying());
}

class LoopingSound : public StreamerTest, public ::testing::WithParamInterface<EndCase> { };

// A looping sound wraps without a gap (a piece shorter than the buffer plays its first
// pass followed by silence up to one second, because the prefill comes before the loop
// flag is set).
TEST_P(LoopingSound, WrapsWithoutAGap)
{
    const EndCase c = GetParam();
    const Bytes enc = soundtest::Tone(c.frames, c.channels, 44100, 500);
    const auto ref = AsMixed(soundtest::Samples(soundtest::ReferenceDecode(enc)), c.channels);
    ASSERT_TRUE(Load(enc));
    ASSERT_TRUE(streamer_.Play(1, true, false));
    for (int i = 0; i < 35; ++i)
        Step();
    EXPECT_EQ(streamer_.State(), SoundStreamer::kStatePlaying);
    std::vector<int16_t> expected = ref;
    if (c.seconds < 1.0)
        expected.resize(44100 * 2, 0);
    while (expected.size() < mixed_.size())
        expected.insert(expected.end(), ref.begin(), ref.end());
    expected.resize(mixed_.size());
    // The first tick plays at the fade's start volume.
    const size_t from = soundtest::kStepFrames * 2;
    EXPECT_TRUE(std::equal(mixed_.begin() + from, mixed_.end(), expected.begin() + from)) << Describe(c);
}

const EndCase kEndCases[] = {
    { 0.3, 13230, 1, false },
    { 0.8, 35280, 1, false },
    { 1.0, 44100, 2, false },
    { 1.05, 46305, 1, false },
    { 1.3, 57330, 1, false },
    { 1.5, 66150, 1, false },
    { 1.8, 79380, 1, false },
    { 2.6, 114660, 1, false },
};
INSTANTIATE_TEST_SUITE_P(Lengths, EndOfSound, ::testing::ValuesIn(kEndCases));

const EndCase kLoopCases[] = {
    { 0.3, 13230, 1, true },
    { 1.0, 44100, 2, true },
    { 1.3, 57330, 1, true },
    { 2.6, 114660, 2, true },
};
INSTANTIATE_TEST_SUITE_P(Lengths, LoopingSound, ::testing::ValuesIn(kLoopCases));

TEST_F(StreamerTest, AFadeInRisesAHundredthOfItsRangeEachTick)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    ASSERT_TRUE(streamer_.Play(30, true, false));
    EXPECT_EQ(BufferVolume(), -3000);
    for (int tick = 1; tick <= 30; ++tick) {
        EXPECT_TRUE(streamer_.FadeActive());
        Step();
        EXPECT_EQ(BufferVolume(), -3000 + 100 * tick) << tick;
    }
    EXPECT_FALSE(streamer_.FadeActive());
    Step();
    EXPECT_EQ(BufferVolume(), 0);
}

// What is heard: each 100 ms window of a fade-in is 1 dB louder than the one before,
// measured against the same window of the decoded sound.
TEST_F(StreamerTest, AFadeInIsHeardRisingOneDecibelPerTick)
{
    const Bytes enc = soundtest::ToneSeconds(4.0, 1, 44100, 441);
    const auto ref = soundtest::Samples(soundtest::ReferenceDecode(enc));
    ASSERT_TRUE(Load(enc));
    ASSERT_TRUE(streamer_.Play(30, true, false));
    auto energy = [](auto first, int step) {
        double sum = 0;
        for (int i = 0; i < soundtest::kStepFrames; ++i)
            sum += static_cast<double>(first[i * step]) * first[i * step];
        return sum;
    };
    for (int tick = 0; tick < 32; ++tick) {
        const size_t from = mixed_.size();
        Step();
        const double heard = energy(mixed_.begin() + from, 2);
        const double source = energy(ref.begin() + tick * soundtest::kStepFrames, 1);
        const double expectedDb = std::min(0, -30 + tick);
        EXPECT_NEAR(10 * std::log10(heard / source), expectedDb, 0.05) << tick;
    }
}

TEST_F(StreamerTest, AFadeOfSevenTicksEndsOnTheSeventh)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    ASSERT_TRUE(streamer_.Play(7, true, false));
    for (int tick = 1; tick <= 7; ++tick)
        Step();
    EXPECT_FALSE(streamer_.FadeActive());
    EXPECT_EQ(BufferVolume(), 0);
}

TEST_F(StreamerTest, AFadeOutFallsThenStopsAndRewinds)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    streamer_.StartOnce();
    Step();
    ASSERT_TRUE(streamer_.Play(10, false, true));
    EXPECT_EQ(BufferVolume(), 0);
    for (int tick = 1; tick < 10; ++tick) {
        Step();
        EXPECT_EQ(BufferVolume(), -300 * tick) << tick;
        EXPECT_EQ(streamer_.State(), SoundStreamer::kStatePlaying);
    }
    Step();
    EXPECT_EQ(BufferVolume(), -3000);
    EXPECT_EQ(streamer_.State(), SoundStreamer::kStateStopped);
    EXPECT_FALSE(streamer_.FadeActive());
    // The tick that stopped the sound leaves the rewound buffer alone.
    Bytes first = soundtest::ReferenceDecode(soundtest::ToneSeconds(2.6));
    first.resize(88200);
    EXPECT_EQ(BufferBytes(), first);
}

TEST_F(StreamerTest, AFadeOutOnAStoppedSoundWaitsUntilItPlays)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    ASSERT_TRUE(streamer_.Play(10, false, true));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(streamer_.FadeActive());
    EXPECT_EQ(BufferVolume(), 0);
    streamer_.StartOnce();
    Step();
    EXPECT_EQ(BufferVolume(), -300);
}

TEST_F(StreamerTest, FadeLengthsBelowOneTickFinishOnTheNextTick)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    for (int ticks : { 0, -5 }) {
        ASSERT_TRUE(streamer_.Play(ticks, true, false));
        EXPECT_EQ(BufferVolume(), -3000);
        Step();
        EXPECT_FALSE(streamer_.FadeActive()) << ticks;
        EXPECT_EQ(BufferVolume(), 0) << ticks;
    }
    ASSERT_TRUE(streamer_.Play(-5, false, true));
    Step();
    EXPECT_EQ(streamer_.State(), SoundStreamer::kStateStopped);
    EXPECT_EQ(BufferVolume(), -3000);
}

// A loaded source whose further streams cannot be opened: decoders on it are ready, but
// no clone of them is.
class UnclonableSource : public Dix::OggVorbisMemory {
public:
    using OggVorbisMemory::OggVorbisMemory;
    Dix::sp<Dix::OggVorbisResource> Clone() const override { return {}; }
};

TEST_F(StreamerTest, ADecoderWhoseCloneCannotOpenItsStreamIsAFailedLoad)
{
    const Bytes encoded = soundtest::ToneSeconds(0.3);
    Dix::sp<Dix::OggVorbisMemory> source;
    source.Reset(new UnclonableSource(encoded.data(), static_cast<int32_t>(encoded.size()), "se/Hit.ogg"));
    Dix::sp<Dix::PCMDecoder> decoder;
    decoder.Reset(new Dix::OggDecoder(source));
    ASSERT_TRUE(decoder->IsReady());
    EXPECT_FALSE(streamer_.SetDecoder(decoder));
    EXPECT_FALSE(streamer_.IsReady());
    EXPECT_EQ(streamer_.Buffer(), nullptr);
    EXPECT_FALSE(streamer_.Play(30, false, false));
    EXPECT_FALSE(streamer_.WorkerRunning());
}

TEST_F(StreamerTest, AMissingSoundIsNotReadyAndDoesNotStart)
{
    Dix::sp<Dix::OggVorbisMemory> empty;
    empty.Reset(new Dix::OggVorbisMemory(nullptr, 0, "bgm/none.ogg"));
    Dix::sp<Dix::PCMDecoder> decoder;
    decoder.Reset(new Dix::OggDecoder(empty));
    EXPECT_FALSE(streamer_.SetDecoder(decoder));
    EXPECT_FALSE(streamer_.IsReady());
    EXPECT_FALSE(streamer_.Play(30, true, false));
    EXPECT_TRUE(streamer_.Play(30, false, true));
    EXPECT_FALSE(streamer_.FadeActive());
    Step();
    EXPECT_EQ(streamer_.State(), SoundStreamer::kStateIdle);
}

// A channel reused while its sound is still playing, with no tick in between, plays the
// new sound from its start to its own end.
TEST_F(StreamerTest, ARestartBetweenTicksPlaysTheNewSoundWhole)
{
    ASSERT_TRUE(Load(soundtest::Tone(114660, 1, 44100, 220)));
    streamer_.StartOnce();
    for (int i = 0; i < 6; ++i)
        Step(); // past the first refill: the old sound's next half is the second
    const Bytes second = soundtest::Tone(57330, 1, 44100, 880);
    streamer_.StopAndRewind();
    ASSERT_TRUE(Load(second));
    streamer_.StartOnce();
    mixed_.clear();
    const double stop = RunToStop();
    EXPECT_NEAR(stop, 1.3, 1e-9);
    const auto ref = AsMixed(soundtest::Samples(soundtest::ReferenceDecode(second)), 1);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), mixed_.begin()));
}

// 11025 Hz mono: one second is 22050 bytes, so the halves split at a whole frame
// (11024), and the second half plays the right samples.
TEST_F(StreamerTest, HalvesOfAnOddRateStayOnFrameBoundaries)
{
    const Bytes enc = soundtest::Tone(28665, 1, 11025, 300); // 2.6 s
    const auto ref = soundtest::Samples(soundtest::ReferenceDecode(enc));
    ASSERT_TRUE(Load(enc));
    EXPECT_EQ(streamer_.HalfBytes(), 11024u);
    streamer_.StartOnce();
    for (int i = 0; i < 25; ++i)
        Step();
    // The output runs at four frames per source frame, interpolated.
    int worst = 0;
    for (size_t n = 0; n + 4 < mixed_.size() / 2 && n / 4 + 1 < ref.size(); ++n) {
        const float t = static_cast<float>(n % 4) / 4.0f;
        const float s0 = ref[n / 4], s1 = ref[n / 4 + 1];
        const auto expected = static_cast<int>(std::lrint(s0 + (s1 - s0) * t));
        worst = std::max(worst, std::abs(mixed_[2 * n] - expected));
    }
    EXPECT_LE(worst, 1);
}

TEST_F(StreamerTest, AResetStopsTheWorkAndLaterTicksDoNothing)
{
    ASSERT_TRUE(Load(soundtest::ToneSeconds(2.6)));
    streamer_.StartOnce();
    Step();
    streamer_.Reset();
    EXPECT_FALSE(streamer_.IsReady());
    EXPECT_FALSE(streamer_.WorkerRunning());
    EXPECT_EQ(streamer_.Buffer(), nullptr);
    Step();
    EXPECT_EQ(streamer_.State(), SoundStreamer::kStateIdle);
    ASSERT_TRUE(Load(soundtest::ToneSeconds(0.3)));
    EXPECT_TRUE(streamer_.WorkerRunning());
}

} // namespace
