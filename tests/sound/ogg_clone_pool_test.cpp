// Clones of a loaded source are kept when let go of and handed out again from their start.
#include "sound/ogg_decoder.h"
#include "sound/ogg_fixtures.h"
#include "sound/ogg_source.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using soundtest::Bytes;

Dix::sp<Dix::OggVorbisMemory> Source(const Bytes& bytes)
{
    Dix::sp<Dix::OggVorbisMemory> s;
    s.Reset(new Dix::OggVorbisMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "se/pool.ogg"));
    return s;
}

// Reads up to limit bytes of PCM from the stream's current position.
Bytes Read(Dix::OggVorbisResource& r, size_t limit = SIZE_MAX)
{
    // The limit is tested between chunks, so the result can run past it by less than one chunk; a
    // limit of 0 reads nothing. ov_read gives 0 at the end and a negative value on an error, and
    // both stop the loop. Its arguments ask for little-endian signed 16-bit samples.
    Bytes pcm;
    char chunk[4096];
    int link = 0;
    for (long n; pcm.size() < limit && (n = ov_read(&r.GetFile(), chunk, sizeof chunk, 0, 2, 1, &link)) > 0;)
        pcm.insert(pcm.end(), chunk, chunk + n);
    return pcm;
}

class OggClonePool : public testing::Test {
protected:
    const Bytes encoded = soundtest::ToneSeconds(0.4);
    const Bytes reference = soundtest::ReferenceDecode(encoded);
    // Initialized from encoded, so it has to be declared after it.
    Dix::sp<Dix::OggVorbisMemory> source = Source(encoded);
};

// Whole and cut-short files: a stream read partly, to its end or not at all plays the
// same as a fresh one when handed out again.
TEST_F(OggClonePool, AReturnedCloneIsHandedOutAgainFromItsStart)
{
    const Bytes whole = soundtest::ToneSeconds(1.0);
    int opened = 0;
    for (size_t percent : { 100u, 95u, 70u }) {
        const Bytes file(whole.begin(), whole.begin() + whole.size() * percent / 100);
        auto src = Source(file);
        // A cut file that does not open is skipped; the count of opened files below keeps the test
        // from passing with too few of them.
        if (!src->IsReady())
            continue;
        ++opened;
        const Bytes fresh = Read(*src->Clone());
        ASSERT_FALSE(fresh.empty());
        // The stream is let go of unread, after about 8192 bytes, and at its end.
        for (size_t readBefore : { size_t { 0 }, size_t { 8192 }, SIZE_MAX }) {
            {
                // The inner block drops the clone, which puts it back in the pool before the count
                // is checked. The pool holds one clone on each pass: used takes the idle one and
                // returns it, then again does the same.
                auto used = src->Clone();
                ASSERT_TRUE(used);
                Read(*used, readBefore);
            }
            ASSERT_EQ(src->IdleClones(), 1u) << readBefore;
            auto again = src->Clone();
            ASSERT_TRUE(again);
            EXPECT_EQ(src->IdleClones(), 0u);
            EXPECT_EQ(Read(*again), fresh) << percent << "% " << readBefore;
        }
    }
    EXPECT_GE(opened, 2);
    EXPECT_EQ(Read(*source->Clone()), reference);
}

TEST_F(OggClonePool, KeepsAtMostAFewIdleClones)
{
    {
        // Holding all the clones at once forces separate streams; dropped one by one, each would
        // be reused by the next Clone. Two more than the limit are then let go.
        std::vector<Dix::sp<Dix::OggVorbisResource>> held;
        for (size_t i = 0; i < Dix::OggVorbisMemory::kMaxIdleClones + 2; ++i)
            held.push_back(source->Clone());
    }
    EXPECT_EQ(source->IdleClones(), Dix::OggVorbisMemory::kMaxIdleClones);
}

TEST_F(OggClonePool, ClosedClonesAndClonesOfAClearedSourceAreNotKept)
{
    {
        // This closes the stream itself, not the holder, so what comes back has nothing to play.
        auto closed = source->Clone();
        closed->Clear();
    }
    EXPECT_EQ(source->IdleClones(), 0u);

    // This clone dates from before the source was cleared. Loading the same bytes again must not
    // let it into the pool of the reloaded source.
    auto outliving = source->Clone();
    source->Clear();
    ASSERT_TRUE(source->Load(encoded.data(), static_cast<int32_t>(encoded.size()), "se/pool.ogg"));
    outliving.Clear();
    EXPECT_EQ(source->IdleClones(), 0u);
}

TEST_F(OggClonePool, ADecoderThatIsOnlyClonedOpensNoStream)
{
    // The temporary clone is dropped at once and leaves one idle stream. A decoder that had opened
    // a stream for itself would have taken it, and the count would fall to 0.
    source->Clone();
    ASSERT_EQ(source->IdleClones(), 1u);
    Dix::OggDecoder decoder(source);
    ASSERT_TRUE(decoder.IsReady());
    EXPECT_EQ(source->IdleClones(), 1u);

    // Each play takes the stream the last one let go of; every one starts at the start.
    for (int play = 0; play < 3; ++play) {
        auto clone = decoder.Clone();
        ASSERT_TRUE(clone->IsReady());
        EXPECT_EQ(source->IdleClones(), 0u) << play;
        // The 100 spare bytes let a single Decode call reach the end, while written must count
        // only the decoded bytes.
        Bytes out(reference.size() + 100, 0xAA);
        int32_t written = 0;
        bool end = false;
        ASSERT_TRUE(clone->Decode(out.data(), static_cast<int32_t>(out.size()), &written, &end));
        EXPECT_TRUE(end);
        ASSERT_EQ(written, static_cast<int32_t>(reference.size()));
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin())) << play;
    }
}

TEST_F(OggClonePool, ADecoderWhoseSourceClosedDecodesSilenceAndEnds)
{
    Dix::OggDecoder decoder(source);
    source->Clear();
    auto clone = decoder.Clone();
    EXPECT_FALSE(clone->IsReady());

    // Filled with a nonzero value, so the zeros found afterwards must come from Decode. It still
    // returns true, with end set and nothing counted as written.
    Bytes out(400, 0xAA);
    int32_t written = -1;
    bool end = false;
    ASSERT_TRUE(decoder.Decode(out.data(), static_cast<int32_t>(out.size()), &written, &end));
    EXPECT_TRUE(end);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
}

} // namespace
