// Images: the input is a PNG or BMP file. It is decoded on its own, and made a texture on the
// recording backend's device as the texture slots make them (with and without a colour key).
// Both must agree: the texture has the decoded size and pixels, the keyed colour made
// transparent black; a file one refuses the other refuses too.
#include "fuzz_support.h"
#include "graphics/graphics_fixture.h"
#include "platform/d3dx/image_decode.h"
#include "platform/d3dx/texture_loader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kSlot = kTextureSlotCount - 1;

// A 1 x 1 PNG that the decoder refuses for its chunk of an unknown critical type, every CRC right.
const fuzz::Bytes kRefusedPng = {
    0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', //
    0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0x3A, 0x7E, 0x9B, 0x55, //
    0, 0, 0, 0, 'A', 'B', 'C', 'D', 0xDB, 0x17, 0x20, 0xA5, //
    0, 0, 0, 13, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00, 0x41, 0x00, 0x43, //
    0x00, 0x42, 0x85, 0x1B, 0x8B, 0xF6, //
    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82, //
};

// The graphics tests' device, set up once.
class ImageRun : public graphicstest::GraphicsFixture {
public:
    ImageRun() { Start({}); }

    void Run(const fuzz::Bytes& file)
    {
        log().ClearLogs(); // the backend's logs, which would grow for the whole run
        dx::Image image;
        std::string error;
        const bool decoded = dx::DecodeImage(file.data(), file.size(), &image, &error);
        FUZZ_CHECK(decoded || !error.empty());
        if (decoded)
            FUZZ_CHECK(image.pixels.size() == std::size_t(image.width) * image.height);
        // Decoded again after another file was refused, it reads the same: no reason and no pixel
        // is left from an earlier read.
        dx::Image again;
        std::string againError;
        FUZZ_CHECK(!dx::DecodeImage(kRefusedPng.data(), kRefusedPng.size(), &again));
        FUZZ_CHECK(dx::DecodeImage(file.data(), file.size(), &again, &againError) == decoded);
        FUZZ_CHECK(againError == error && again.pixels == image.pixels);
        const std::uint32_t key = decoded && !image.pixels.empty() ? image.pixels[0] : 0;
        for (std::uint32_t colorKey : { 0u, key })
            MakeTexture(file, decoded, image, colorKey);
        const int slot
            = gm().LoadTextureFromMemory(kSlot, "fuzz", file.data(), static_cast<std::uint32_t>(file.size()));
        FUZZ_CHECK((slot == kSlot) == decoded);
        if (slot == kSlot)
            gm().ReleaseTexture(kSlot);
    }

private:
    void TestBody() override { }

    void MakeTexture(const fuzz::Bytes& file, bool decoded, const dx::Image& image, std::uint32_t colorKey)
    {
        gpu::Texture* texture = nullptr;
        std::string error;
        const gpu::Result made = dx::CreateTextureFromFileInMemory(
            gm().device, file.data(), file.size(), colorKey, &texture, &error);
        FUZZ_CHECK(gpu::Failed(made) != decoded);
        if (!decoded) {
            FUZZ_CHECK(!texture && !error.empty());
            return;
        }
        gpu::SurfaceDesc desc;
        texture->GetLevelDesc(0, &desc);
        FUZZ_CHECK(int(desc.width) == image.width && int(desc.height) == image.height);
        gpu::LockedRect rect;
        texture->LockRect(0, &rect, 0);
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(rect.bits) + std::size_t(y) * rect.pitch);
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t want = image.pixels[std::size_t(y) * image.width + x];
                FUZZ_CHECK(row[x] == (colorKey != 0 && want == colorKey ? 0u : want));
            }
        }
        texture->UnlockRect(0);
        texture->Release();
    }
};

} // namespace

FUZZ_TARGET(fuzz::RunOnFixture<ImageRun>)
