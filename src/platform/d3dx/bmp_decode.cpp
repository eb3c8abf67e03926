#include "platform/d3dx/bmp_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>

namespace dx {

namespace {

// What every header the reader cannot take has always been told.
constexpr const char* kUnknownHeader = "Image not of any known type, or corrupt";
constexpr const char* kCorrupt = "Corrupt BMP";

// The header's compression.
enum : uint32_t { kRgb = 0, kRunsOf8 = 1, kRunsOf4 = 2, kBitFields = 3 };

constexpr uint32_t kOpaque = 0xFF000000u;

// The file's bytes, little-endian; those past its end read as zeros, so a file cut short reads
// zeros for what it lacks.
class FileBytes {
public:
    FileBytes(const uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }
    uint32_t U8(size_t at) const { return at < size_ ? data_[at] : 0; }
    uint32_t U16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

struct Header {
    uint32_t pixelsAt = 0; // where the file header says the pixel data starts
    uint32_t size = 0; // of the info header: 12 for the old core header, whose entries have 3 bytes
    int64_t width = 0;
    int64_t height = 0; // negative: the rows are stored top down
    int bits = 0;
    uint32_t compression = kRgb;
    int paletteEntries = 0; // for 8 bits or fewer: the entries the file holds that pixels can index

    bool Core() const { return size == 12; }
    bool Runs() const { return compression == kRunsOf8 || compression == kRunsOf4; }
    int64_t Rows() const { return height < 0 ? -height : height; }
    size_t PaletteAt() const { return 14 + size_t(size); }
    int EntryBytes() const { return Core() ? 3 : 4; }
};

// The palette's entries: the count of colours used (all the bits can index when it is 0), as many
// of them as lie between the headers and the pixels.
int PaletteEntries(const FileBytes& file, const Header& h)
{
    const int64_t held = (int64_t(h.pixelsAt) - int64_t(h.PaletteAt())) / h.EntryBytes();
    const int64_t indexable = int64_t(1) << h.bits;
    const uint32_t used = h.Core() ? 0 : file.U32(46);
    return static_cast<int>(std::min({ held, indexable, used == 0 ? indexable : int64_t(used) }));
}

// The checks the header has always had when the size is read, in their order, and those of the
// run-length forms.
const char* ReadHeader(const FileBytes& file, Header* out)
{
    Header h;
    h.pixelsAt = file.U32(10);
    h.size = file.U32(14);
    if (h.pixelsAt > uint32_t(INT_MAX)
        || (h.size != 12 && h.size != 40 && h.size != 56 && h.size != 108 && h.size != 124))
        return kUnknownHeader;
    h.width = h.Core() ? int64_t(file.U16(18)) : int64_t(int32_t(file.U32(18)));
    h.height = h.Core() ? int64_t(file.U16(20)) : int64_t(int32_t(file.U32(22)));
    if (file.U16(h.Core() ? 22 : 26) != 1) // planes
        return kUnknownHeader;
    h.bits = static_cast<int>(file.U16(h.Core() ? 24 : 28));
    h.compression = h.Core() ? kRgb : file.U32(30);
    if (h.Runs() && h.bits != (h.compression == kRunsOf8 ? 8 : 4))
        return "BMP runs of another bit depth";
    if (h.Runs() && h.height < 0)
        return "run-length BMP stored top down";
    if (h.compression > kBitFields || (h.compression == kBitFields && h.bits != 16 && h.bits != 32))
        return kUnknownHeader;
    if (h.compression == kBitFields && h.size <= 56 && file.U32(54) == file.U32(58)
        && file.U32(58) == file.U32(62))
        return kUnknownHeader; // one mask for all three colours, refused for these headers as always
    if (h.bits == 1 || h.bits == 4 || h.bits == 8) {
        h.paletteEntries = PaletteEntries(file, h);
        if (h.paletteEntries <= 0)
            return "BMP palette missing";
    }
    *out = h;
    return nullptr;
}

// Whether the file's bits a pixel are one of its header's, the file holds its headers (and the
// masks that follow the header of 40 bytes), and direct-colour pixels start after them.
bool LayoutIsSound(const FileBytes& file, const Header& h)
{
    const bool paletted = h.bits == 1 || h.bits == 4 || h.bits == 8;
    if (!paletted && h.bits != 24 && (h.Core() || (h.bits != 16 && h.bits != 32)))
        return false;
    const size_t headersEnd = h.PaletteAt() + (h.size == 40 && h.compression == kBitFields ? 12 : 0);
    return file.size() >= headersEnd && (paletted || h.pixelsAt >= headersEnd);
}

using Palette = std::array<uint32_t, 256>;

// The file's palette entries (blue, green, red), opaque; the entries past them black.
Palette ReadPalette(const FileBytes& file, const Header& h)
{
    Palette palette;
    palette.fill(kOpaque);
    for (int i = 0; i < h.paletteEntries; ++i) {
        const size_t at = h.PaletteAt() + size_t(i) * h.EntryBytes();
        palette[i] = kOpaque | file.U8(at + 2) << 16 | file.U8(at + 1) << 8 | file.U8(at);
    }
    return palette;
}

// One channel of a 16- or 32-bit pixel: the bits of its mask, widened to 8 by repeating them.
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask)
        , count_(std::popcount(mask))
        , shift_(31 - std::countl_zero(mask) - 7)
    {
    }
    int Count() const { return count_; }
    uint32_t Of(uint32_t pixel) const
    {
        uint32_t v = pixel & mask_;
        v = shift_ >= 0 ? v >> shift_ : v << -shift_; // the mask's top bit at bit 7
        v = v >> (8 - count_) << (8 - count_);
        for (int have = count_; have > 0 && have < 8; have *= 2)
            v |= v >> have;
        return v;
    }

private:
    uint32_t mask_;
    int count_, shift_;
};

// The channels of 16- and 32-bit pixels: the masks after the header of 40 bytes or in the larger
// ones (their alpha too), or five bits each of red, green and blue, or a byte of each and alpha.
struct Channels {
    Channel red, green, blue, alpha;
    bool Sound() const
    {
        return red.Count() && green.Count() && blue.Count() && red.Count() <= 8 && green.Count() <= 8
            && blue.Count() <= 8 && alpha.Count() <= 8;
    }
};

Channels ChannelsOf(const FileBytes& file, const Header& h)
{
    if (h.compression == kBitFields)
        return { Channel(file.U32(54)), Channel(file.U32(58)), Channel(file.U32(62)),
            Channel(h.size >= 56 ? file.U32(66) : 0) };
    if (h.bits == 16)
        return { Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel(0) };
    return { Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0xFF000000u) };
}

// The image the pixels go to, row 0 at the top.
struct Canvas {
    unsigned char* rows;
    size_t pitch;
    int width, height;

    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(rows + size_t(y) * pitch); }
};

// Uncompressed rows, each padded to 4 bytes, in the order stored; pixelAt(at, x) reads pixel x of
// the row at `at`.
template <class PixelAt> void ReadRows(const Header& h, Canvas out, PixelAt pixelAt)
{
    const size_t stride = (size_t(out.width) * h.bits + 31) / 32 * 4;
    for (int stored = 0; stored < out.height; ++stored) {
        uint32_t* row = out.Row(h.height < 0 ? stored : out.height - 1 - stored);
        const size_t at = h.pixelsAt + size_t(stored) * stride;
        for (int x = 0; x < out.width; ++x)
            row[x] = pixelAt(at, x);
    }
}

// A 32-bit image without masks whose alpha is 0 everywhere was written without alpha: opaque.
void OpaqueWithoutAlpha(Canvas out)
{
    for (int y = 0; y < out.height; ++y)
        if (std::any_of(out.Row(y), out.Row(y) + out.width, [](uint32_t p) { return p >> 24 != 0; }))
            return;
    for (int y = 0; y < out.height; ++y)
        for (uint32_t* p = out.Row(y); p != out.Row(y) + out.width; ++p)
            *p |= kOpaque;
}

void ReadDirectColour(const FileBytes& file, const Header& h, const Channels& c, Canvas out)
{
    ReadRows(h, out, [&](size_t at, int x) -> uint32_t {
        const size_t p = at + size_t(x) * (h.bits / 8);
        if (h.bits == 24)
            return kOpaque | file.U8(p + 2) << 16 | file.U8(p + 1) << 8 | file.U8(p);
        const uint32_t v = h.bits == 16 ? file.U16(p) : file.U32(p);
        const uint32_t alpha = c.alpha.Count() ? c.alpha.Of(v) : 0xFF;
        return alpha << 24 | c.red.Of(v) << 16 | c.green.Of(v) << 8 | c.blue.Of(v);
    });
    if (h.compression == kRgb && h.bits == 32)
        OpaqueWithoutAlpha(out);
}

void ReadIndexedRows(const FileBytes& file, const Header& h, const Palette& palette, Canvas out)
{
    const uint32_t mask = (1u << h.bits) - 1;
    ReadRows(h, out, [&](size_t at, int x) {
        const size_t bit = size_t(x) * h.bits;
        return palette[file.U8(at + bit / 8) >> (8 - h.bits - bit % 8) & mask];
    });
}

// Run-length data of 8- or 4-bit indices, drawn from the bottom row up on an image of palette
// entry 0: runs of one index (4-bit ones alternate the two in their byte), and after a 0 an end
// of line (0), the end of the bitmap (1), a move right and up (2, then the two steps) or an
// absolute run of as many indices (padded to a 16-bit boundary). What falls past a row's end or
// the image's top is dropped. Data that ends early ends the bitmap: the bytes it lacks read as
// zeros, which leave the pixels not yet reached at entry 0, as in an uncompressed file cut short.
class RunLengthRows {
public:
    RunLengthRows(const FileBytes& file, const Header& h, const Palette& palette, Canvas out)
        : file_(file)
        , palette_(palette)
        , out_(out)
        , four_(h.compression == kRunsOf4)
        , at_(h.pixelsAt)
    {
    }
    void Read()
    {
        for (int y = 0; y < out_.height; ++y)
            std::fill(out_.Row(y), out_.Row(y) + out_.width, palette_[0]);
        while (y_ < out_.height && at_ < file_.size() && Step()) { }
    }

private:
    // One run or escape; false at the end of the bitmap.
    bool Step()
    {
        const uint32_t count = file_.U8(at_), value = file_.U8(at_ + 1);
        at_ += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                Put(IndexOf(value, i));
        } else if (value == 0) {
            x_ = 0;
            ++y_;
        } else if (value == 1) {
            return false;
        } else if (value == 2) {
            x_ = std::min<int64_t>(x_ + file_.U8(at_), out_.width);
            y_ += file_.U8(at_ + 1);
            at_ += 2;
        } else {
            for (uint32_t i = 0; i < value; ++i)
                Put(IndexOf(file_.U8(at_ + (four_ ? i / 2 : i)), i));
            const size_t bytes = four_ ? (value + 1) / 2 : value;
            at_ += bytes + bytes % 2;
        }
        return true;
    }
    uint32_t IndexOf(uint32_t byte, uint32_t i) const
    {
        return !four_ ? byte : i % 2 ? byte & 15 : byte >> 4;
    }
    void Put(uint32_t index)
    {
        if (x_ < out_.width)
            out_.Row(static_cast<int>(out_.height - 1 - y_))[x_++] = palette_[index];
    }

    const FileBytes& file_;
    const Palette& palette_;
    Canvas out_;
    bool four_;
    size_t at_;
    int64_t x_ = 0, y_ = 0; // y_ counts rows from the bottom
};

} // namespace

bool IsBmp(const uint8_t* data, size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

const char* ReadBmpSize(const uint8_t* data, size_t size, int* width, int* height)
{
    Header h;
    if (const char* reason = ReadHeader(FileBytes(data, size), &h))
        return reason;
    *width = static_cast<int>(std::clamp<int64_t>(h.width, INT_MIN, INT_MAX));
    *height = static_cast<int>(std::min<int64_t>(h.Rows(), INT_MAX));
    return nullptr;
}

const char* DecodeBmp(const uint8_t* data, size_t size, void* rows, size_t pitch)
{
    const FileBytes file(data, size);
    Header h;
    if (const char* reason = ReadHeader(file, &h))
        return reason;
    if (!LayoutIsSound(file, h))
        return kCorrupt;
    const Canvas out { static_cast<unsigned char*>(rows), pitch, static_cast<int>(h.width),
        static_cast<int>(h.Rows()) };
    if (h.paletteEntries > 0) {
        const Palette palette = ReadPalette(file, h);
        if (h.Runs())
            RunLengthRows(file, h, palette, out).Read();
        else
            ReadIndexedRows(file, h, palette, out);
        return nullptr;
    }
    const Channels channels = ChannelsOf(file, h);
    if (!channels.Sound())
        return kCorrupt;
    ReadDirectColour(file, h, channels, out);
    return nullptr;
}

} // namespace dx
