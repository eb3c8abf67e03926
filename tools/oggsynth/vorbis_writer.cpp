/*
 * Encodes interleaved floats with libvorbis and collects the Ogg pages in a byte vector. Start
 * must succeed first: it sets up the encoder and emits the three header packets. Each Write then
 * hands over one block of samples, and Drain carries whatever is ready through analysis, packets
 * and pages into the output. A last Write with zero frames ends the stream, and the destructor
 * releases the library state.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

namespace oggsynth {

namespace {

constexpr long kBlockFrames = 1024;

// The page points into memory owned by the ogg stream, so its bytes are copied before the next
// call on that stream.
void Append(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

class Encoder {
public:
    Encoder() { vorbis_info_init(&info_); }
    ~Encoder()
    {
        // When Start fails at the format, the info struct is the one thing initialised, so the
        // rest is skipped. The info struct goes last because the encoder state refers to it.
        if (started_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
            vorbis_comment_clear(&comment_);
        }
        vorbis_info_clear(&info_);
    }

    bool Start(int channels, int rate, float quality, int serial, std::vector<unsigned char>& out)
    {
        if (vorbis_encode_init_vbr(&info_, channels, rate, quality) != 0)
            return false;
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, serial);
        started_ = true;
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &comments, &codebooks);
        // Vorbis requires this order: identification, comments, codebooks.
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        ogg_page page;
        // Flushing ends the header pages here, because Vorbis requires audio data to begin on a
        // fresh page.
        while (ogg_stream_flush(&stream_, &page) != 0)
            Append(out, page);
        return true;
    }

    void Write(const float* samples, long frames, int channels, std::vector<unsigned char>& out)
    {
        if (frames > 0) {
            // The library wants one array per channel, so the interleaved samples are separated
            // while being copied in.
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(frames));
            for (long i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[i * channels + c];
        }
        // A count of 0 tells the encoder that the input has ended, so it releases the remaining
        // blocks and marks the last packet.
        vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
        Drain(out);
    }

private:
    void Drain(std::vector<unsigned char>& out)
    {
        ogg_packet packet;
        ogg_page page;
        // The encoder buffers input until it has a full block, so a Write may yield no packet at
        // all.
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            // The packet argument is null because packets are fetched from the bitrate manager
            // below.
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    Append(out, page);
            }
        }
        // Forces out a partly filled page, so no packet stays in the stream between writes.
        while (ogg_stream_flush(&stream_, &page) != 0)
            Append(out, page);
    }

    vorbis_info info_ {};
    vorbis_comment comment_ {};
    vorbis_dsp_state dsp_ {};
    vorbis_block block_ {};
    ogg_stream_state stream_ {};
    bool started_ = false;
};

} // namespace

bool EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial,
    std::vector<unsigned char>& out, std::string& error)
{
    Encoder encoder;
    if (!encoder.Start(channels, rate, quality, serial, out)) {
        error = "vorbis encoder refused the format";
        return false;
    }
    // Counts whole frames; 2500 of them go out as blocks of 1024, 1024 and 452.
    const long frames = static_cast<long>(samples.size()) / channels;
    for (long done = 0; done < frames; done += kBlockFrames)
        encoder.Write(samples.data() + done * channels, std::min(kBlockFrames, frames - done), channels, out);
    // Needed even for empty input: without it the stream would lack its tail and its end mark.
    encoder.Write(nullptr, 0, channels, out);
    return true;
}

} // namespace oggsynth
