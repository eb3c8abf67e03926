#include "platform/d3dx/image_decode.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace dx {

namespace {

// The largest side accepted; anything bigger is taken as a corrupt header.
constexpr int kMaxSide = 4096;

bool Fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool DecodeImage(const void* data, size_t size, Image* out, std::string* error)
{
    if (!data || size == 0)
        return Fail(error, "empty image data");
    if (size > static_cast<size_t>(INT_MAX))
        return Fail(error, "image data too large");
    const auto* bytes = static_cast<const stbi_uc*>(data);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels))
        return Fail(error, stbi_failure_reason());
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return Fail(error, "image size out of range");
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!rgba)
        return Fail(error, stbi_failure_reason());
    out->width = w;
    out->height = h;
    out->pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        out->pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace dx
