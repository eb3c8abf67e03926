// Ogg Vorbis: the input is a sound file, read by the sound cache as the game reads
// "bgm/*.ogg" and "se/*.ogg". A decoder over it reads the whole stream in the sound buffer's
// pieces, rewinds and reads again, and a clone of it loops over the end. The wave format of a
// ready decoder is one the sound device can play.
#include "fuzz_support.h"
#include "graphics/ogg_cache.h"
#include "sound/ogg_decoder.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPieceBytes = 8820; // a tenth of a second of 16-bit stereo at 22,050 Hz
// A bound far above what the inputs can hold, so that a stream that never ends fails.
constexpr int kMaxPieces = 1 << 16;

// Pieces until the end of the stream (or `limit` pieces); the count read.
int DecodePieces(Dix::PCMDecoder& decoder, int limit)
{
    std::vector<char> piece(kPieceBytes);
    for (int pieces = 0; pieces < limit; ++pieces) {
        int32_t written = -1;
        bool end = false;
        FUZZ_CHECK(decoder.Decode(piece.data(), kPieceBytes, &written, &end));
        FUZZ_CHECK(written >= 0 && written <= kPieceBytes && written % (decoder.Channels() * 2) == 0);
        if (end)
            return pieces + 1;
    }
    return limit;
}

// The file read, decoded, rewound and looped.
void DecodeAll(const fuzz::Bytes& file)
{
    cOggCache cache([&file](const char*, std::vector<uint8_t>& bytes) {
        bytes = file;
        return true;
    });
    const Dix::sp<Dix::OggVorbisMemory> source = cache.Load("se/fuzz.ogg");
    Dix::sp<Dix::OggDecoder> decoder;
    decoder.Reset(new Dix::OggDecoder(source));
    plat::audio::WaveFormat format {};
    if (!decoder->GetWaveFormat(format))
        return;
    FUZZ_CHECK(format.channels >= 1 && format.bitsPerSample == 16);
    FUZZ_CHECK(DecodePieces(*decoder, kMaxPieces) < kMaxPieces);
    decoder->Rewind();
    DecodePieces(*decoder, 2);
    Dix::sp<Dix::PCMDecoder> clone = decoder->Clone();
    clone->SetLoop(true);
    DecodePieces(*clone, 4);
}

} // namespace

FUZZ_TARGET(DecodeAll)
