#include "platform/gpu/gl_backend.h"
#include "platform/gpu/resources.h"

#include <algorithm>
#include <epoxy/gl.h>

// The pixels of the game's textures on their way to GL and back. A texture whose first pixels
// are all grey (red, green and blue alike: the glyph atlases) is stored as two channels, grey
// and alpha, and sampled through a swizzle that spreads the grey over red, green and blue: the
// same texels when drawn and when read back, in half the rasteriser's memory.

namespace gpu {

namespace {

bool IsGrey(const std::vector<uint32_t>& pixels)
{
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) {
        const uint32_t blue = p & 0xFF;
        return ((p >> 8) & 0xFF) == blue && ((p >> 16) & 0xFF) == blue;
    });
}

// Grey textures go up this many texels at a time, through a buffer of two bytes a texel.
constexpr size_t kGreyBandTexels = size_t(1) << 16;

// Storage for the bound texture's grey and alpha, sampled as grey, grey, grey, alpha; or, for
// a texture that is not grey, the swizzle back to the plain one.
void SetGreySwizzle(bool grey)
{
    const GLint swizzle[4]
        = { GL_RED, grey ? GL_RED : GL_GREEN, grey ? GL_RED : GL_BLUE, grey ? GL_GREEN : GL_ALPHA };
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

// The texture's grey and alpha into the bound texture's grey storage, band by band.
void SendGrey(const Texture& texture)
{
    const uint32_t width = texture.width();
    const uint32_t rows = std::max<uint32_t>(1, static_cast<uint32_t>(kGreyBandTexels / width));
    std::vector<uint8_t> band(size_t(width) * std::min(rows, texture.height()) * 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t y = 0; y < texture.height(); y += rows) {
        const uint32_t count = std::min(rows, texture.height() - y);
        const uint32_t* from = texture.pixels().data() + size_t(y) * width;
        for (size_t i = 0; i < size_t(count) * width; ++i) {
            band[2 * i] = static_cast<uint8_t>(from[i]);
            band[2 * i + 1] = static_cast<uint8_t>(from[i] >> 24);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, count, GL_RG, GL_UNSIGNED_BYTE, band.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

} // namespace

void GlBackend::SendPixels(Texture& texture)
{
    const uint32_t name = texture.backendId;
    if (!staleTextures_.erase(name))
        return;
    cache_.BindTexture(0, name);
    // The first pixels decide: a texture written again (a glyph cache's page) is stored in
    // colour from then on, where reading it back and sending it again are plain copies.
    const bool stored = !unstoredTextures_.erase(name);
    const bool wasGrey = greyTextures_.erase(name) != 0;
    if (stored && !wasGrey) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_BGRA,
            GL_UNSIGNED_INT_8_8_8_8_REV, texture.pixels().data());
    } else if (!stored && IsGrey(texture.pixels())) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RG8, texture.width(), texture.height(), 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
        SetGreySwizzle(true);
        SendGrey(texture);
        greyTextures_.insert(name);
    } else {
        SpecifyColour(texture.width(), texture.height(), texture.pixels().data());
        if (wasGrey)
            SetGreySwizzle(false);
    }
    // GL holds the pixels now; a later lock fetches them back.
    texture.DropPixels();
}

void GlBackend::FetchTexture(Texture& texture)
{
    cache_.BindTexture(0, texture.backendId);
    std::vector<uint32_t>& pixels = texture.pixelStore();
    if (!greyTextures_.contains(texture.backendId)) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        return;
    }
    std::vector<uint8_t> greyAlpha(pixels.size() * 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_UNSIGNED_BYTE, greyAlpha.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t grey = greyAlpha[2 * i];
        pixels[i] = uint32_t(greyAlpha[2 * i + 1]) << 24 | grey << 16 | grey << 8 | grey;
    }
}

} // namespace gpu
