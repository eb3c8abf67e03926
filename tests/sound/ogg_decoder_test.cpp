/*
 * Checks the in-memory Ogg source and the PCM decoder built on it, using tones that the oggsynth
 * tool encodes during the run. Source() wraps encoded bytes, an OggDecoder reads from that source,
 * and DecodeAll() asks it for one block and hands back the bytes, the count written and the end
 * flag. Expected samples come from ReferenceDecode, which uses vorbisfile directly, so output is
 * compared byte for byte. Sizes are in bytes of 16-bit samples: 2 per mono frame, 4 per stereo
 * frame.
 */
#include "sound/ogg_decoder.h"
#include "sound/ogg_fixtures.h"
#include "sound/ogg_source.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using soundtest::Bytes;

Dix::sp<Dix::OggVorbisMemory> Source(const Bytes& bytes, const char* name = "se/test.ogg")
{
    Dix::sp<Dix::OggVorbisMemory> s;
    s.Reset(new Dix::OggVorbisMemory(bytes.data(), static_cast<int32_t>(bytes.size()), name));
    return s;
}

Bytes DecodeAll(Dix::PCMDecoder& d, int32_t size, int32_t* written = nullptr, bool* end = nullptr)
{
    // The 0xAA fill is neither silence nor likely audio, so a tail the decoder should have zeroed
    // but left alone shows up in the silence checks.
    Bytes out(size, 0xAA);
    // -1 is no valid count, so a Decode that never sets it cannot pass for one that wrote nothing.
    int32_t w = -1;
    bool e = false;
    EXPECT_TRUE(d.Decode(out.data(), size, &w, &e));
    if (written)
        *written = w;
    if (end)
        *end = e;
    return out;
}

// The callbacks work on any open source; positions are relative to its size S.
TEST(OggMemoryCallbacks, SeekMovesWithinTheBytesAndClampsOutside)
{
    auto src = Source(soundtest::ToneSeconds(0.1));
    ASSERT_TRUE(src->IsReady());
    const int32_t S = src->Size();
    struct Case {
        int whence;
        long offset;
        int result;
        int32_t position; // from a start at S / 2
    };
    // The position is checked even when the seek fails: a target outside 0..S returns -1 but still
    // moves to the nearer end. From S / 2, SEEK_CUR with S aims at 3S / 2 and lands on S, while -S
    // aims at -S / 2 and lands on 0. An unknown whence, the 7 in the last row, leaves the position
    // where it was.
    const Case cases[] = {
        { SEEK_SET, -1, -1, 0 },
        { SEEK_SET, 0, 0, 0 },
        { SEEK_SET, S / 2 + 7, 0, S / 2 + 7 },
        { SEEK_SET, S, 0, S },
        { SEEK_SET, S + 1, -1, S },
        { SEEK_CUR, -1, 0, S / 2 - 1 },
        { SEEK_CUR, S, -1, S },
        { SEEK_CUR, -S, -1, 0 },
        { SEEK_END, -1, 0, S - 1 },
        { SEEK_END, 0, 0, S },
        { SEEK_END, 1, -1, S },
        { 7, 0, -1, S / 2 },
    };
    for (const Case& c : cases) {
        // Each row starts again from the middle, so the clamped position of one row does not carry
        // into the next.
        Dix::OggVorbisMemory::Seek(src.get(), S / 2, SEEK_SET);
        EXPECT_EQ(Dix::OggVorbisMemory::Seek(src.get(), c.offset, c.whence), c.result)
            << c.whence << " " << c.offset;
        EXPECT_EQ(Dix::OggVorbisMemory::Tell(src.get()), c.position) << c.whence << " " << c.offset;
    }
}

TEST(OggMemoryCallbacks, ReadStopsAtTheEndAndIgnoresANullDestination)
{
    auto src = Source(soundtest::ToneSeconds(0.1));
    const int32_t S = src->Size();
    Dix::OggVorbisMemory::Seek(src.get(), -10, SEEK_END);
    char buf[64];
    // The null read must also leave the position alone; if it consumed 8 bytes, the next read
    // would find only 2 left and return 0 elements.
    EXPECT_EQ(Dix::OggVorbisMemory::Read(nullptr, 1, 8, src.get()), 0u);
    EXPECT_EQ(Dix::OggVorbisMemory::Read(buf, 4, 8, src.get()), 2u); // 10 bytes hold two 4-byte elements
    EXPECT_EQ(Dix::OggVorbisMemory::Tell(src.get()), S - 2);
    // Two bytes are still unread here, so the 0 comes from the element size and not from being at
    // the end.
    EXPECT_EQ(Dix::OggVorbisMemory::Read(buf, 0, 8, src.get()), 0u);
}

TEST(OggVorbisMemory, KeepsAtMost255BytesOfItsName)
{
    // 300 characters are more than the limit, so the name has to be cut to its first 255 rather
    // than dropped or refused.
    const std::string longName(300, 'n');
    auto src = Source(soundtest::ToneSeconds(0.1), longName.c_str());
    ASSERT_TRUE(src->IsReady());
    EXPECT_EQ(std::string(src->Name()), longName.substr(0, 255));
}

TEST(OggVorbisMemory, RejectsWhatIsNotAnOggVorbisFile)
{
    const Bytes good = soundtest::ToneSeconds(0.3);
    Bytes noise(4000);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (auto& b : noise)
        b = static_cast<uint8_t>(rng());
    // 100 bytes are too few for the three Vorbis headers, so the stream begins properly but cannot
    // be opened.
    const Bytes truncated(good.begin(), good.begin() + 100);
    for (const Bytes& bad : { noise, truncated, Bytes {} }) {
        auto src = Source(bad);
        EXPECT_FALSE(src->IsReady()) << bad.size();
        EXPECT_EQ(src->Size(), 0);
        EXPECT_STREQ(src->Name(), "");
        // A decoder can be built on a rejected source; it then refuses each request by returning
        // false, and Decode accepts null for both of its results.
        Dix::OggDecoder decoder(src);
        EXPECT_FALSE(decoder.IsReady());
        plat::audio::WaveFormat f;
        EXPECT_FALSE(decoder.GetWaveFormat(f));
        char buf[16];
        EXPECT_FALSE(decoder.Decode(buf, sizeof buf, nullptr, nullptr));
    }
}

// A file cut short after its headers: what is left decodes and the decode ends; looping,
// it starts again from the beginning.
TEST(OggDecoder, AStreamCutShortDecodesWhatIsLeftAndEnds)
{
    const Bytes whole = soundtest::ToneSeconds(1.0);
    // One second of mono is 44100 frames, or 88200 bytes, so the 200000-byte requests below are
    // longer than any of the cut streams.
    const size_t full = soundtest::ReferenceDecode(whole).size();
    int opened = 0;
    for (size_t percent : { 40u, 70u, 95u }) {
        const Bytes cut(whole.begin(), whole.begin() + whole.size() * percent / 100);
        auto src = Source(cut);
        // A cut may fall inside the headers, which makes the source unusable. Such a cut is
        // skipped, and the count after the loop ensures that at least one was really tested.
        if (!src->IsReady())
            continue;
        ++opened;
        Dix::OggDecoder d(src);
        int32_t written = 0;
        bool end = false;
        DecodeAll(d, 200000, &written, &end);
        EXPECT_TRUE(end) << percent;
        EXPECT_LT(static_cast<size_t>(written), full) << percent;
        d.SetLoop(true);
        // The first decode left the decoder at its end, so it is rewound before looping is tried.
        // Filling 200000 bytes then takes more than two passes over what is left.
        d.Rewind();
        DecodeAll(d, 200000, &written, &end);
        EXPECT_FALSE(end) << percent;
        EXPECT_EQ(written, 200000) << percent;
    }
    EXPECT_GT(opened, 0);
}

TEST(OggDecoder, ReportsTheStreamFormat)
{
    struct Case {
        int channels, rate;
    };
    for (const Case c : { Case { 1, 44100 }, { 2, 22050 }, { 2, 48000 } }) {
        Dix::OggDecoder d(Source(soundtest::Tone(1000, c.channels, c.rate)));
        plat::audio::WaveFormat f;
        ASSERT_TRUE(d.GetWaveFormat(f));
        // 1 is the WAVE format tag for uncompressed PCM.
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(f.bitsPerSample, 16);
        // A frame holds one 2-byte sample per channel: stereo at 48000 Hz gives a block of 4 bytes
        // and 192000 bytes per second.
        EXPECT_EQ(f.blockAlign, 2 * c.channels);
        EXPECT_EQ(f.avgBytesPerSec, static_cast<uint32_t>(2 * c.channels * c.rate));
    }
}

TEST(OggDecoder, AShortStreamFillsTheRestWithSilenceAndReportsItsEnd)
{
    const Bytes enc = soundtest::ToneSeconds(0.3);
    const Bytes ref = soundtest::ReferenceDecode(enc);
    // 0.3 s at 44100 Hz is 13230 mono frames of 2 bytes, 26460 in all. The request for 88200 bytes
    // therefore leaves 61740 to be filled with silence.
    ASSERT_EQ(ref.size(), 13230u * 2);
    Dix::OggDecoder d(Source(enc));
    int32_t written = 0;
    bool end = false;
    const Bytes out = DecodeAll(d, 88200, &written, &end);
    EXPECT_TRUE(end);
    EXPECT_EQ(written, static_cast<int32_t>(ref.size()));
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + ref.size(), out.end(), [](uint8_t b) { return b == 0; }));
}

TEST(OggDecoder, ALoopingStreamContinuesFromItsStart)
{
    const Bytes enc = soundtest::ToneSeconds(0.3, 2);
    const Bytes ref = soundtest::ReferenceDecode(enc);
    Dix::OggDecoder d(Source(enc));
    d.SetLoop(true);
    // Two and a half passes: 13230 stereo frames are 52920 bytes, so 132300 are requested. The
    // decode has to wrap twice within one call and stop in the middle of the third pass.
    const auto size = static_cast<int32_t>(ref.size() * 5 / 2);
    int32_t written = 0;
    // Starts as true, so the check below fails if Decode leaves the flag untouched.
    bool end = true;
    const Bytes out = DecodeAll(d, size, &written, &end);
    EXPECT_FALSE(end);
    EXPECT_EQ(written, size);
    Bytes expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), ref.begin(), ref.end());
    expected.resize(size);
    EXPECT_EQ(out, expected);
}

TEST(OggDecoder, ClonesReadIndependently)
{
    Dix::OggDecoder d(Source(soundtest::ToneSeconds(0.5)));
    auto a = d.Clone();
    auto b = d.Clone();
    ASSERT_TRUE(a->IsReady());
    EXPECT_FALSE(a->IsLooping());
    // Clone a reads twice before b reads at all. With a shared position, b would get the third
    // piece instead of the first.
    const Bytes firstA = DecodeAll(*a, 4000);
    const Bytes secondA = DecodeAll(*a, 4000);
    const Bytes firstB = DecodeAll(*b, 4000);
    EXPECT_EQ(firstA, firstB);
    // 2000 frames hold about 19.95 periods of the 440 Hz tone, so the second piece starts at
    // another phase and cannot equal the first.
    EXPECT_NE(firstA, secondA);
}

TEST(OggDecoder, AnEmptyLoopingStreamReportsItsEndInsteadOfSpinning)
{
    // The stream has valid headers but no frames. Going back to the start never yields data, so a
    // loop that only retries would not return; the end is reported although looping is on.
    Dix::OggDecoder d(Source(soundtest::Tone(0)));
    ASSERT_TRUE(d.IsReady());
    d.SetLoop(true);
    int32_t written = -1;
    bool end = false;
    const Bytes out = DecodeAll(d, 4410, &written, &end);
    EXPECT_TRUE(end);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
}

// A size that is not a whole number of stereo frames: nothing is written past it and the
// call ends (the tail smaller than one frame stays silent).
TEST(OggDecoder, AnOddSizeNeverWritesOutsideTheBuffer)
{
    Dix::OggDecoder d(Source(soundtest::ToneSeconds(0.3, 2)));
    d.SetLoop(true);
    for (int32_t size : { 1, 3, 4097, 22051 }) {
        // 16 guard bytes stand on each side of the area given to Decode, and any change to them
        // reveals a write outside it.
        std::vector<uint8_t> guarded(size + 32, 0x5C);
        int32_t written = -1;
        bool end = true;
        ASSERT_TRUE(d.Decode(guarded.data() + 16, size, &written, &end));
        // Rounded down to whole 4-byte frames: 4097 gives 4096, 22051 gives 22048, and 1 and 3
        // give 0. Writing 0 bytes for lack of room is not the end of the stream, so the flag must
        // be false there too.
        EXPECT_EQ(written, size / 4 * 4) << size;
        EXPECT_FALSE(end);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(guarded[i], 0x5C);
            EXPECT_EQ(guarded[16 + size + i], 0x5C);
        }
    }
}

// A chained file plays on through links of the first one's channels and rate, and ends at
// the first link that differs (a loop going back to the start): its samples would play in
// the first one's layout and at its speed, and pieces would stop holding whole frames.
TEST(OggDecoder, AChainedFileEndsAtTheFirstLinkOfAnotherFormat)
{
    const Bytes first = soundtest::Tone(4410, 2, 44100, 440, 0.5, 1);
    const Bytes stereo = soundtest::Tone(4411, 2, 44100, 660, 0.5, 2);
    // An odd number of mono frames makes 8822 bytes, which is not a multiple of the 4-byte stereo
    // frame. Were this link played, whatever followed it would be out of step.
    const Bytes mono = soundtest::Tone(4411, 1, 44100, 660, 0.5, 2);
    const Bytes slower = soundtest::Tone(2205, 2, 22050, 660, 0.5, 2);
    const Bytes stereoAfterMono = soundtest::Tone(4411, 2, 44100, 330, 0.5, 3);
    const Bytes firstPlayed = soundtest::ReferenceDecode(first);
    struct Case {
        const char* name;
        Bytes file;
        Bytes played; // one pass
    };
    const Case cases[] = {
        { "stereo then stereo", soundtest::Chain({ first, stereo }),
            soundtest::ReferenceDecode(soundtest::Chain({ first, stereo })) },
        { "stereo then mono", soundtest::Chain({ first, mono }), firstPlayed },
        { "stereo then 255 channels", soundtest::Chain({ first, soundtest::WithChannels(mono, 255) }),
            firstPlayed },
        { "stereo then 22050 Hz", soundtest::Chain({ first, slower }), firstPlayed },
        { "stereo, mono, stereo", soundtest::Chain({ first, mono, stereoAfterMono }), firstPlayed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.played.empty());
        // The message about the format change is printed while the source and decoder are being
        // built, so the capture covers just that line.
        testing::internal::CaptureStderr();
        Dix::OggDecoder d(Source(c.file));
        const std::string message = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(d.IsReady());
        EXPECT_EQ(d.Channels(), 2);
        EXPECT_EQ(d.Rate(), 44100);
        // Only the stereo pair is expected to play longer than its first link, so this tells which
        // case must stay without a message.
        const bool everyLinkPlays = c.played.size() > firstPlayed.size();
        EXPECT_EQ(message.find("se/test.ogg changes its channels or rate at link 2") != std::string::npos,
            !everyLinkPlays)
            << message;

        // Far more than one pass of any case (the longest is 35284 bytes), so a single call
        // reaches the end and leaves a silent tail.
        const int32_t size = 400000;
        int32_t written = -1;
        bool end = false;
        Bytes out = DecodeAll(d, size, &written, &end);
        EXPECT_TRUE(end);
        EXPECT_EQ(written, static_cast<int32_t>(c.played.size()));
        EXPECT_TRUE(std::equal(c.played.begin(), c.played.end(), out.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + c.played.size(), out.end(), [](uint8_t b) { return b == 0; }));
        // Decodes after the end stay at it, past every link (each read takes a packet or so).
        for (int more = 0; more < 16; ++more) {
            DecodeAll(d, size, &written, &end);
            EXPECT_TRUE(end);
            EXPECT_EQ(written, 0);
        }

        d.SetLoop(true);
        d.Rewind();
        // For the stereo pair, 35284 * 5 / 2 is 88210, which rounds down to 88208. Without the
        // rounding, the written count would fall short of the request.
        const auto looped = static_cast<int32_t>(c.played.size() * 5 / 2 / 4 * 4); // whole stereo frames
        out = DecodeAll(d, looped, &written, &end);
        EXPECT_FALSE(end);
        EXPECT_EQ(written, looped);
        Bytes expected;
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(), c.played.begin(), c.played.end());
        expected.resize(looped);
        EXPECT_EQ(out, expected);
    }
}

TEST(OggDecoder, ANullBufferReportsTheEnd)
{
    Dix::OggDecoder d(Source(soundtest::ToneSeconds(0.1)));
    // Both results start with values that differ from the expected ones, so they must be set even
    // though the call returns false.
    int32_t written = 5;
    bool end = false;
    EXPECT_FALSE(d.Decode(nullptr, 100, &written, &end));
    EXPECT_TRUE(end);
    EXPECT_EQ(written, 0);
}

} // namespace
