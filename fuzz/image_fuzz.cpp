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
