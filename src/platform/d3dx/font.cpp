#include "platform/d3dx/font.h"

namespace dx {

Font::Font(std::string face, int height)
    : face_(std::move(face))
    , height_(height)
{
}

int Font::DrawText(const char* text, int count, const gpu::Rect* rect, uint32_t format, gpu::Color color)
{
    return 0;
}

gpu::Result CreateFont(gpu::Device* device, int height, const char* face, Font** out)
{
    if (!device || !face || height <= 0 || !out)
        return gpu::kInvalidCall;
    *out = new Font(face, height);
    return gpu::kOk;
}

} // namespace dx
