/*
 * Turns CP932 bytes into textured quads and draws them with one call per glyph page used. DrawText
 * first lays out the whole text: each character's cell is clipped to the rectangle and its glyph
 * fetched from the cache, which may create and fill page textures at that point. Then Draw saves
 * the device state, sets its own, and puts the old one back on leaving. The batches are indexed by
 * page number, which ties the quads to their textures.
 */
#include "platform/d3dx/font.h"

#include "platform/text/font_face_map.h"
#include "platform/text/glyph_rasterizer.h"
#include "platform/text/lead_byte.h"

#include <algorithm>
#include <cstring>

namespace dx {
namespace {

using gpu::RenderState;
using gpu::SamplerState;
using gpu::TextureStageState;

// Must agree with Font::Vertex: position, colour and one texture coordinate pair, in that order.
// DrawPrimitiveUP gets sizeof(Vertex) as its stride.
constexpr uint32_t kTextFvf = gpu::kFvfXyz | gpu::kFvfDiffuse | gpu::kFvfTex1;
constexpr int kTabStopCells = 8;

// Maps pixels of the viewport (y down) to clip space.
Matrix PixelProjection(const gpu::Viewport& viewport)
{
    // Vectors are rows, so the offset sits in row 3. In a 640x480 viewport x = 640 gives 640 * 2 /
    // 640 - 1 = 1, and y = 480 gives -480 * 2 / 480 + 1 = -1.
    Matrix m = Matrix::Identity();
    m.m[0][0] = 2.0f / static_cast<float>(viewport.width);
    m.m[1][1] = -2.0f / static_cast<float>(viewport.height);
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    return m;
}

// The device states that drawing text sets, put back as they were when it ends.
class SavedStates {
public:
    // Copies the state by value, so this object must be made before the first text state is set.
    explicit SavedStates(gpu::Device* device)
        : device_(device)
        , saved_(device->state())
    {
    }
    ~SavedStates()
    {
        for (int i = 0; i < static_cast<int>(RenderState::Count); ++i)
            device_->SetRenderState(static_cast<RenderState>(i), saved_.render[i]);
        // Stage 0 and sampler 0 are enough, because SetTextStates and Draw touch no others.
        for (int i = 0; i < static_cast<int>(TextureStageState::Count); ++i)
            device_->SetTextureStageState(0, static_cast<TextureStageState>(i), saved_.stage[i]);
        for (int i = 0; i < static_cast<int>(SamplerState::Count); ++i)
            device_->SetSamplerState(0, static_cast<SamplerState>(i), saved_.sampler[0][i]);
        for (int i = 0; i < static_cast<int>(gpu::TransformType::Count); ++i)
            device_->SetTransform(static_cast<gpu::TransformType>(i), &saved_.transforms[i]);
        device_->SetTexture(0, saved_.textures[0]);
        device_->SetFVF(saved_.fvf);
        if (saved_.declaration)
            device_->SetVertexDeclaration(saved_.declaration);
        device_->SetProgram(saved_.program);
    }
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;

private:
    gpu::Device* device_;
    gpu::DeviceState saved_;
};

// Alpha-blended glyphs tinted by the vertex colour, unlit, without depth or stencil,
// sampled texel for texel.
void SetTextStates(gpu::Device* device)
{
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, gpu::kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, gpu::kBlendInvSrcAlpha);
    // With reference 0 and "greater", a pixel whose texture alpha times vertex alpha comes to 0 is
    // dropped rather than blended.
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaRef, 0);
    device->SetRenderState(RenderState::AlphaFunc, gpu::kCmpGreater);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::StencilEnable, 0);
    device->SetRenderState(RenderState::CullMode, gpu::kCullNone);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetTextureStageState(0, TextureStageState::ColorOp, gpu::kTopModulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gpu::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gpu::kTaDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopModulate);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, gpu::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, gpu::kTaDiffuse);
    device->SetSamplerState(0, SamplerState::AddressU, gpu::kAddressClamp);
    device->SetSamplerState(0, SamplerState::AddressV, gpu::kAddressClamp);
    device->SetSamplerState(0, SamplerState::MinFilter, gpu::kFilterPoint);
    device->SetSamplerState(0, SamplerState::MagFilter, gpu::kFilterPoint);
    gpu::Viewport viewport;
    device->GetViewport(&viewport);
    const Matrix identity = Matrix::Identity();
    const Matrix projection = PixelProjection(viewport);
    device->SetTransform(gpu::TransformType::World, &identity);
    device->SetTransform(gpu::TransformType::View, &identity);
    device->SetTransform(gpu::TransformType::Projection, &projection);
    device->SetProgram(nullptr);
    device->SetFVF(kTextFvf);
}

// Any negative count reads up to the NUL. Otherwise the text ends at `count` bytes or at an
// earlier NUL, so the bytes "ab", NUL, "cd" with count 5 give "ab".
std::string_view TextOf(const char* text, int count)
{
    return count < 0 ? std::string_view(text)
                     : std::string_view(text, strnlen(text, static_cast<size_t>(count)));
}

} // namespace

// The cache is built from the member face_, as the parameter has been moved from by then; face_
// must therefore stay declared before glyphs_. The AddRef pairs with the Release that device_'s
// deleter makes.
Font::Font(gpu::Device* device, std::string face, int height)
    : device_(device)
    , face_(std::move(face))
    , height_(height)
    , glyphs_(device, face_, height)
{
    device->AddRef();
}

int Font::DrawText(const char* text, int count, const gpu::Rect* rect, uint32_t format, gpu::Color color)
{
    if (!text || !rect)
        return 0;
    PageBatches batches;
    const int lines = LayOut(TextOf(text, count), *rect, format, color, &batches);
    Draw(batches);
    return lines * height_;
}

// Walks the bytes once and returns the number of lines, counting those that fall outside the
// rectangle. Long lines are not wrapped. A closing line break starts one more line, so "a"
// followed by LF counts as 2.
int Font::LayOut(
    std::string_view text, const gpu::Rect& rect, uint32_t format, gpu::Color color, PageBatches* batches)
{
    // A height of 1 would give a cell of 0, and the tab stop below would then divide by zero.
    const int cell = std::max(1, height_ / 2);
    int x = rect.left;
    int y = rect.top;
    int lines = text.empty() ? 0 : 1;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            i += byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            x = rect.left;
            y += height_;
            ++lines;
            continue;
        }
        if (byte == '\t' && (format & kTextExpandTabs)) {
            const int stop = kTabStopCells * cell;
            // Always moves on, even from a stop. At height 16 a cell is 8 and a stop 64: offset 24
            // goes to 64, and offset 64 to 128. Without kTextExpandTabs a tab is handled as an
            // ordinary one-byte character.
            x = rect.left + ((x - rect.left) / stop + 1) * stop;
            ++i;
            continue;
        }
        const size_t bytes = plat::IsCp932LeadByte(byte) ? 2 : 1;
        if (i + bytes > text.size())
            break; // a lead byte without its trail byte ends the text
        AddCell(text.substr(i, bytes), x, y, rect, color, batches);
        x += cell * static_cast<int>(bytes);
        i += bytes;
    }
    return lines;
}

void Font::AddCell(
    std::string_view character, int x, int y, const gpu::Rect& clip, gpu::Color color, PageBatches* batches)
{
    const int left = std::max(x, clip.left);
    const int top = std::max(y, clip.top);
    // The quad is a full height wide even for a single-byte character, which advances by half of
    // that, so neighbouring quads can overlap.
    const int right = std::min(x + height_, clip.right);
    const int bottom = std::min(y + height_, clip.bottom);
    if (left >= right || top >= bottom)
        return; // clipped away: not even rasterised
    const CachedGlyph& glyph = glyphs_.Get(character);
    if (glyph.page < 0)
        return;
    const auto side = static_cast<float>(glyphs_.pageSide());
    // Whatever the clip cuts off the cell is cut off the texture too, so the glyph is cropped and
    // not squeezed. At height 16, with the glyph at page x 32, the cell at x 10 and clip.left 14,
    // u0 is (32 + 14 - 10) / 512.
    const float u0 = static_cast<float>(glyph.x + left - x) / side;
    const float u1 = static_cast<float>(glyph.x + right - x) / side;
    const float v0 = static_cast<float>(glyph.y + top - y) / side;
    const float v1 = static_cast<float>(glyph.y + bottom - y) / side;
    // Pixel centres lie on whole coordinates: the quad's edges are half a pixel outside.
    const float x0 = static_cast<float>(left) - 0.5f, x1 = static_cast<float>(right) - 0.5f;
    const float y0 = static_cast<float>(top) - 0.5f, y1 = static_cast<float>(bottom) - 0.5f;
    const Vertex lt { x0, y0, 0, color, u0, v0 }, rt { x1, y0, 0, color, u1, v0 };
    const Vertex lb { x0, y1, 0, color, u0, v1 }, rb { x1, y1, 0, color, u1, v1 };
    // Pages skipped by this growth get empty batches, which Draw passes over.
    if (batches->size() <= static_cast<size_t>(glyph.page))
        batches->resize(static_cast<size_t>(glyph.page) + 1);
    (*batches)[static_cast<size_t>(glyph.page)].insert(
        (*batches)[static_cast<size_t>(glyph.page)].end(), { lt, rt, lb, rt, rb, lb });
}

void Font::Draw(const PageBatches& batches)
{
    // Text that is blank or wholly clipped leaves before the state is saved and set.
    const bool any = std::any_of(batches.begin(), batches.end(), [](const auto& b) { return !b.empty(); });
    if (!any)
        return;
    // Must come before SetTextStates; its destructor restores the state after the last page is
    // drawn.
    SavedStates saved(device_.get());
    SetTextStates(device_.get());
    for (size_t page = 0; page < batches.size(); ++page) {
        const std::vector<Vertex>& quads = batches[page];
        if (quads.empty())
            continue;
        device_->SetTexture(0, glyphs_.Page(static_cast<int>(page)));
        device_->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, static_cast<uint32_t>(quads.size() / 3),
            quads.data(), sizeof(Vertex));
    }
}

gpu::Result CreateFont(gpu::Device* device, int height, const char* face, Font** out)
{
    // The lower bound on height also keeps the glyph cache from dividing by zero when it works out
    // its cells per row. On failure *out is left as it was.
    if (!device || !face || height < 1 || height > plat::kMaxGlyphHeight || !out)
        return gpu::kInvalidCall;
    // Serves as a check that some font can be found; the new font is given the caller's face name,
    // not this result.
    plat::FontFace installed;
    if (!plat::FindFontFace(face, &installed))
        return gpu::kFail;
    *out = new Font(device, face, height);
    return gpu::kOk;
}

} // namespace dx
