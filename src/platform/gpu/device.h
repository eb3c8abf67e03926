#pragma once

#include "platform/gpu/backend.h"
#include "platform/gpu/device_state.h"
#include "platform/gpu/resources.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace gpu {

// A rectangle in pixels, right and bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The graphics device: render states with their defaults, state blocks, transforms, one
// light and a material, textures, buffers, declarations, programs, draws, the back buffer
// and the lost / not-reset / reset cycle. All work goes to a backend (GL or recording).
//
// Reset refuses (kInvalidCall, and the device then reports kDeviceNotReset) while any
// default-pool texture, state block or outside reference to the back buffer or the depth
// buffer is alive; the owner is expected to release them and call Reset again.
class Device : public RefCounted {
public:
    enum class Status { Ok, Lost, NotReset };

    Device(std::unique_ptr<Backend> backend, const PresentParams& params, uint32_t creationFlags);

    // Frame.
    Result TestCooperativeLevel();
    Result Reset(PresentParams* params);
    Result BeginScene();
    Result EndScene();
    Result Clear(uint32_t flags, Color color, float z, uint32_t stencil);
    Result Present();

    // State.
    Result SetRenderState(RenderState state, uint32_t value);
    Result GetRenderState(RenderState state, uint32_t* value) const;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    Result SetSamplerState(uint32_t unit, SamplerState state, uint32_t value);
    Result SetTexture(uint32_t unit, Texture* texture);
    Result SetTransform(TransformType type, const dx::Matrix* matrix);
    Result GetTransform(TransformType type, dx::Matrix* matrix) const;
    Result SetLight(uint32_t index, const Light* light);
    Result LightEnable(uint32_t index, bool enable);
    Result SetMaterial(const Material* material);
    Result SetViewport(const Viewport* viewport);
    Result GetViewport(Viewport* viewport) const;
    Result SetFVF(uint32_t fvf);
    Result SetVertexDeclaration(VertexDeclaration* declaration);
    Result SetStreamSource(uint32_t stream, Buffer* buffer, uint32_t offset, uint32_t stride);
    Result SetIndices(Buffer* indices);
    // The programmable pipeline; null selects the fixed-function paths.
    Result SetProgram(Program* program);
    Program* GetProgram() const { return state_.program; }
    Texture* GetTexture(uint32_t unit) const
    {
        return unit < kTextureUnits ? state_.textures[unit] : nullptr;
    }

    // State blocks: between the two calls, render, stage and sampler states are recorded,
    // not applied.
    Result BeginStateBlock();
    Result EndStateBlock(StateBlock** out);

    // Objects. Only single-level textures are made; levels 0 (a full chain) gives one level.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
        Pool pool, Texture** out);
    Result CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool, Buffer** out);
    Result CreateIndexBuffer(uint32_t size, uint32_t usage, bool index32, Pool pool, Buffer** out);
    Result CreateVertexDeclaration(const VertexElement* elements, size_t count, VertexDeclaration** out);
    Result CreateProgram(
        const std::string& vertex, const std::string& fragment, Program** out, std::string* error);
    Result CreateOffscreenPlainSurface(
        uint32_t width, uint32_t height, Format format, Pool pool, Surface** out);

    // Surfaces. The getters add a reference.
    Result GetRenderTarget(uint32_t index, Surface** out);
    Result SetRenderTarget(uint32_t index, Surface* surface);
    Result GetDepthStencilSurface(Surface** out);
    Result SetDepthStencilSurface(Surface* surface);
    Result GetBackBuffer(Surface** out);
    // Whole surfaces only (null rectangles).
    Result StretchRect(
        Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, Filter filter);
    Result GetRenderTargetData(Surface* renderTarget, Surface* dest);

    // Draws.
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result DrawPrimitiveUP(
        PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
        uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);

    // Introspection.
    const DeviceState& state() const { return state_; }
    Backend& backend() { return *backend_; }
    const PresentParams& presentParams() const { return params_; }
    uint32_t creationFlags() const { return creationFlags_; }
    Status status() const { return status_; }
    bool inScene() const { return inScene_; }
    // What keeps Reset from succeeding now (0 = nothing).
    int ResetBlockers() const;

    // Loses the device: Present reports kDeviceLost, and TestCooperativeLevel reports
    // kDeviceLost for the given number of calls, then kDeviceNotReset.
    void SimulateDeviceLoss(int lostChecks);

private:
    friend class DeviceObject;
    friend class StateBlock;
    friend class Texture;
    friend class Buffer;
    friend class Surface;
    ~Device() override;

    void Track(DeviceObject* object);
    void Untrack(DeviceObject* object);
    void ApplyDefaults();
    void CreateDefaultSurfaces();
    void BindTargets();
    Result SubmitDraw(DrawCall& call);
    bool StreamsCover(uint32_t vertexEnd) const;
    int ExternalRefs(const Surface* surface) const;

    std::unique_ptr<Backend> backend_;
    PresentParams params_;
    uint32_t creationFlags_;
    DeviceState state_;
    Status status_ = Status::Ok;
    int lostChecks_ = 0;
    bool inScene_ = false;
    bool recording_ = false;
    StateBlock* recorded_ = nullptr;
    Surface* backBuffer_ = nullptr;
    Surface* depthBuffer_ = nullptr;
    Surface* renderTarget_ = nullptr;
    Surface* depthTarget_ = nullptr;
    std::unordered_set<DeviceObject*> objects_;
    int defaultPoolTextures_ = 0;
    int stateBlocks_ = 0;
};

} // namespace gpu
