/*
 * Draws work into a target a quarter of the full size each way, then adds it onto the full-size
 * target inside chosen rectangles. Begin checks the device's target, finds the composite effect,
 * makes or reuses the small texture and redirects the device; the caller draws; End restores what
 * Begin saved and composites. A non-null device_ marks the pass as open between the two. The
 * separate cell grid merges marked areas into rectangles that do not overlap, in the form End
 * takes.
 */
#include "graphics/reduced_resolution_pass.h"

#include "graphics/shader_effect.h"

#include <algorithm>
#include <utility>

namespace {

using gpu::RenderState;

constexpr const char* kCompositeEffect = "effect/composite.fx";

struct CompositeVertex {
    float position[3];
    float uv[2];
};

} // namespace

// Cell counts round up, so a partial cell at the right or bottom edge still counts: 1920 by 1080
// gives 60 columns and (1080 + 31) / 32 = 34 rows.
cScreenCover::cScreenCover(uint32_t width, uint32_t height)
    : width_(static_cast<int32_t>(width))
    , height_(static_cast<int32_t>(height))
    , columns_((width_ + kCell - 1) / kCell)
    , rows_((height_ + kCell - 1) / kCell)
    , cells_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0)
{
}

void cScreenCover::Mark(float left, float top, float right, float bottom)
{
    // Clamped as floats first: a point far off the screen must not overflow an integer.
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, static_cast<float>(width_));
    bottom = std::min(bottom, static_cast<float>(height_));
    // Negated so that a NaN, which fails the comparison, is rejected along with empty and
    // off-screen rectangles.
    if (!(left < right && top < bottom))
        return;
    // The last pixel touched is the one before right and bottom.
    constexpr float kBefore = 1.0f / 1024.0f;
    const auto cell = [](float v) { return static_cast<int32_t>(v) / kCell; };
    // A right of 64 ends in cell 1 (63 / 32); without kBefore it would reach cell 2, and a right
    // equal to width_ could index past the row.
    for (int32_t y = cell(top); y <= cell(bottom - kBefore); ++y)
        for (int32_t x = cell(left); x <= cell(right - kBefore); ++x)
            cells_[static_cast<size_t>(y * columns_ + x)] = 1;
}

std::vector<gpu::Rect> cScreenCover::Rects() const
{
    std::vector<gpu::Rect> rects;
    for (int32_t y = 0; y < rows_; ++y)
        for (int32_t x = 0; x < columns_; ++x) {
            if (!cells_[static_cast<size_t>(y * columns_ + x)])
                continue;
            const int32_t from = x;
            // x stops on the last cell of the run. Cells 1 to 3 of row 0 give { 32, 0, 128, 32 }.
            while (x + 1 < columns_ && cells_[static_cast<size_t>(y * columns_ + x + 1)])
                ++x;
            rects.push_back({ from * kCell, y * kCell, std::min((x + 1) * kCell, width_),
                std::min((y + 1) * kCell, height_) });
        }
    return rects;
}

cReducedResolutionPass::~cReducedResolutionPass()
{
    Release();
}

bool cReducedResolutionPass::TargetSize(gpu::Device* device, uint32_t* width, uint32_t* height)
{
    gpu::Surface* target = nullptr;
    if (!device || gpu::Failed(device->GetRenderTarget(0, &target)) || !target)
        return false;
    const gpu::SurfaceDesc desc = target->desc();
    target->Release();
    gpu::Viewport v;
    device->GetViewport(&v);
    // Each small pixel must stand for exactly 4 by 4 full ones: 1920 by 1080 passes as 480 by 270,
    // a width of 1366 fails. Zero needs its own test, as 0 % kScale is 0.
    if (v.x != 0 || v.y != 0 || v.width != desc.width || v.height != desc.height || desc.width % kScale != 0
        || desc.height % kScale != 0 || desc.width == 0 || desc.height == 0)
        return false;
    *width = desc.width;
    *height = desc.height;
    return true;
}

bool cReducedResolutionPass::MakeTarget(uint32_t width, uint32_t height)
{
    if (texture_ && targetDevice_ == device_ && width == width_ && height == height_)
        return true;
    Release();
    if (gpu::Failed(device_->CreateTexture(width / kScale, height / kScale, 1, gpu::kUsageRenderTarget,
            gpu::Format::A8R8G8B8, gpu::Pool::Default, &texture_))
        || gpu::Failed(texture_->GetSurfaceLevel(0, &surface_))) {
        Release();
        return false;
    }
    targetDevice_ = device_;
    width_ = width;
    height_ = height;
    return true;
}

bool cReducedResolutionPass::Begin(gpu::Device* device)
{
    uint32_t width = 0, height = 0;
    // An open pass is refused, or the small target would be saved over the real one.
    if (device_ || !TargetSize(device, &width, &height))
        return false;
    const ShaderEffect* effect = GetShaderEffects().Get(kCompositeEffect);
    // Get returns a record even when the load failed, so the effect pointer itself decides.
    if (!effect || !effect->effect)
        return false;
    composite_ = effect->effect;
    device_ = device;
    if (!MakeTarget(width, height)) {
        device_ = nullptr;
        return false;
    }
    device_->GetRenderTarget(0, &savedTarget_);
    device_->GetDepthStencilSurface(&savedDepth_);
    device_->GetViewport(&savedViewport_);
    device_->GetRenderState(RenderState::ZEnable, &savedZEnable_);
    device_->SetRenderTarget(0, surface_);
    device_->SetDepthStencilSurface(nullptr);
    device_->SetRenderState(RenderState::ZEnable, 0);
    // Zero adds nothing in the composite, so pixels left undrawn do not change the target.
    device_->Clear(gpu::kClearTarget, 0x00000000u, 1.0f, 0);
    return true;
}

void cReducedResolutionPass::RestoreTargets()
{
    device_->SetRenderTarget(0, savedTarget_);
    device_->SetDepthStencilSurface(savedDepth_);
    device_->SetViewport(&savedViewport_);
    device_->SetRenderState(RenderState::ZEnable, savedZEnable_);
    gpu::SafeRelease(savedTarget_);
    gpu::SafeRelease(savedDepth_);
}

void cReducedResolutionPass::End(const std::vector<gpu::Rect>& rects)
{
    if (!device_)
        return;
    // Restored first, because the composite draws onto the saved target and reads the small one as
    // a texture.
    RestoreTargets();
    if (!rects.empty())
        Composite(rects);
    device_ = nullptr;
    composite_ = nullptr;
}

// A quad over each rectangle in the device's pixel convention (centres on whole
// coordinates): full-size pixel i reads the small target at texel coordinate i / kScale,
// texture coordinate (i + kScale / 2) / size. The effect's pass sets the blending and gives
// the states back.
void cReducedResolutionPass::Composite(const std::vector<gpu::Rect>& rects)
{
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    constexpr float kCentre = 0.5f * static_cast<float>(kScale);
    const auto corner = [&](int32_t x, int32_t y) {
        // Half a pixel back puts the corners on pixel edges. With w = 1920, full-size pixel 4 gets
        // u = (4 + 2) / 1920, which is 1.5 texels of 480, the centre of small pixel 1.
        const float px = static_cast<float>(x) - 0.5f, py = static_cast<float>(y) - 0.5f;
        return CompositeVertex { { 2.0f * px / w - 1.0f, 1.0f - 2.0f * py / h, 0.0f },
            { (px + kCentre) / w, (py + kCentre) / h } };
    };
    std::vector<CompositeVertex> triangles;
    triangles.reserve(rects.size() * 6);
    for (const gpu::Rect& r : rects) {
        const std::pair<int32_t, int32_t> corners[6] = { { r.left, r.top }, { r.right, r.top },
            { r.left, r.bottom }, { r.left, r.bottom }, { r.right, r.top }, { r.right, r.bottom } };
        for (const auto& [x, y] : corners)
            triangles.push_back(corner(x, y));
    }
    dx::Effect& fx = *composite_;
    const dx::Matrix identity = dx::Matrix::Identity();
    fx.SetTechnique(fx.GetTechniqueByName("BasicTech"));
    fx.SetMatrix("g_wvp", &identity);
    fx.SetTexture("g_texture", texture_);
    fx.CommitChanges();
    fx.Begin(nullptr, 0);
    if (!gpu::Failed(fx.BeginPass(0))) {
        device_->SetFVF(gpu::kFvfXyz | gpu::kFvfTex1);
        device_->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, static_cast<uint32_t>(rects.size() * 2),
            triangles.data(), sizeof(CompositeVertex));
        fx.EndPass();
    }
    fx.End();
    fx.OnLostDevice();
}

// Leaves device_ alone, since MakeTarget calls this in the middle of Begin and goes on to use it.
void cReducedResolutionPass::Release()
{
    gpu::SafeRelease(surface_);
    gpu::SafeRelease(texture_);
    targetDevice_ = nullptr;
    width_ = height_ = 0;
}
