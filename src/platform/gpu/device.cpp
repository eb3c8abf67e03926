/*
 * Validates graphics calls, keeps the pipeline state they set and hands accepted work to the
 * backend. Setters write into state_, or append to recorded_ for the three state kinds that can be
 * recorded, and the draw methods check the bound streams against that state before SubmitDraw
 * passes it on. The device holds counted references to its surfaces, while textures, buffers,
 * declarations and programs are bound as plain pointers that Untrack clears. Once the device is
 * lost, TestCooperativeLevel has to be polled until it reports kDeviceNotReset, and only a
 * successful Reset makes drawing reach the backend again.
 */
#include "platform/gpu/device.h"

#include <algorithm>

namespace gpu {

namespace {

// Compares addresses only and never reads through the pointer, so it can be used on an object that
// is going away.
template <typename T> void Forget(T*& slot, const void* object)
{
    if (slot == object)
        slot = nullptr;
}

} // namespace

// The surfaces must exist before the defaults are applied, because ApplyDefaults binds them and
// adds references to them.
Device::Device(std::unique_ptr<Backend> backend, const PresentParams& params, uint32_t creationFlags)
    : backend_(std::move(backend))
    , params_(params)
    , creationFlags_(creationFlags)
{
    CreateDefaultSurfaces();
    ApplyDefaults();
}

Device::~Device()
{
    SafeRelease(renderTarget_);
    SafeRelease(depthTarget_);
    SafeRelease(backBuffer_);
    SafeRelease(depthBuffer_);
    // Whatever the owners still hold outlives the backend: free its backend side now.
    for (DeviceObject* object : objects_) {
        if (object->backendId)
            backend_->Destroy(object->objectKind(), object->backendId);
        // A zero id stands for no backend side, so clearing it keeps a later release from freeing
        // the same thing twice.
        object->backendId = 0;
        // The owner may release the object after the device is gone, so the back pointer must not
        // survive.
        object->device_ = nullptr;
    }
    objects_.clear();
}

void Device::Track(DeviceObject* object)
{
    objects_.insert(object);
}

// The binding slots hold no reference, so an object that leaves must be cleared from all of them
// or the next draw would follow a dangling pointer. One object may sit in several slots, such as
// the same texture on two units, hence the full sweep.
void Device::Untrack(DeviceObject* object)
{
    objects_.erase(object);
    for (auto& t : state_.textures)
        Forget(t, object);
    for (auto& s : state_.streams)
        Forget(s.buffer, object);
    Forget(state_.indices, object);
    Forget(state_.declaration, object);
    Forget(state_.program, object);
}

// Builds the two surfaces on the first call. On a reset it keeps the same objects and rewrites
// only their descriptions, so params_ must already hold the new sizes.
void Device::CreateDefaultSurfaces()
{
    SurfaceDesc color { params_.backBufferFormat, ResourceType::Surface, kUsageRenderTarget, Pool::Default, 0,
        0, params_.backBufferWidth, params_.backBufferHeight };
    SurfaceDesc depth { params_.depthStencilFormat, ResourceType::Surface, 0, Pool::Default, 0, 0,
        params_.backBufferWidth, params_.backBufferHeight };
    if (!backBuffer_) {
        backBuffer_ = new Surface(this, Surface::Kind::BackBuffer, color, nullptr);
        depthBuffer_ = new Surface(this, Surface::Kind::DepthStencil, depth, nullptr);
    } else {
        backBuffer_->desc_ = color;
        depthBuffer_->desc_ = depth;
    }
}

// Replacing state_ also drops every texture, stream, index, declaration and program binding. Each
// default surface gains a second reference here for its role as current target, on top of the one
// held by backBuffer_ or depthBuffer_, and ExternalRefs relies on that.
void Device::ApplyDefaults()
{
    state_ = DeviceState::Defaults(params_.backBufferWidth, params_.backBufferHeight);
    SafeRelease(renderTarget_);
    SafeRelease(depthTarget_);
    renderTarget_ = backBuffer_;
    renderTarget_->AddRef();
    depthTarget_ = depthBuffer_;
    depthTarget_->AddRef();
    BindTargets();
}

void Device::BindTargets()
{
    backend_->BindRenderTarget(renderTarget_, depthTarget_);
}

// Subtracts the device's own references from the total: one for owning the surface and one more
// for each target slot it fills. A back buffer that is the current render target and was fetched
// once through GetBackBuffer has a count of 3, of which 2 are the device's, so the result is 1.
int Device::ExternalRefs(const Surface* surface) const
{
    int own = 1 + (renderTarget_ == surface ? 1 : 0) + (depthTarget_ == surface ? 1 : 0);
    return static_cast<int>(surface->RefCount()) - own;
}

// Sums everything that must be released before a reset. Two default-pool textures, one state block
// and one outside reference to the back buffer give 4, and Reset goes ahead only at 0.
int Device::ResetBlockers() const
{
    return defaultPoolTextures_ + stateBlocks_ + ExternalRefs(backBuffer_) + ExternalRefs(depthBuffer_);
}

// The loss ends by polling, not by time. With lostChecks at 2, the first two TestCooperativeLevel
// calls return kDeviceLost, and the third moves to NotReset and returns kDeviceNotReset, as do
// later calls until a Reset succeeds.
void Device::SimulateDeviceLoss(int lostChecks)
{
    status_ = Status::Lost;
    lostChecks_ = lostChecks;
}

// Frame

Result Device::TestCooperativeLevel()
{
    if (status_ == Status::Lost) {
        if (lostChecks_ > 0) {
            --lostChecks_;
            return kDeviceLost;
        }
        status_ = Status::NotReset;
    }
    return status_ == Status::NotReset ? kDeviceNotReset : kOk;
}

Result Device::Reset(PresentParams* params)
{
    backend_->Note("Reset", this);
    if (!params)
        return kInvalidCall;
    // While the status is Lost a reset is refused outright; TestCooperativeLevel must first have
    // moved it to NotReset.
    if (status_ == Status::Lost)
        return kDeviceLost;
    // A refused reset still costs the caller a working device: even from Ok the status becomes
    // NotReset, so draws do nothing until a later Reset succeeds.
    if (ResetBlockers() > 0) {
        status_ = Status::NotReset;
        return kInvalidCall;
    }
    std::string error;
    if (!backend_->Configure(*params, &error)) {
        status_ = Status::NotReset;
        return kFail;
    }
    // Stored only after Configure succeeds, so a failed attempt keeps the old parameters. It must
    // come before CreateDefaultSurfaces and ApplyDefaults, which both read the sizes from params_.
    params_ = *params;
    recording_ = false;
    SafeRelease(recorded_);
    inScene_ = false;
    CreateDefaultSurfaces();
    ApplyDefaults();
    status_ = Status::Ok;
    return kOk;
}

Result Device::BeginScene()
{
    if (inScene_)
        return kInvalidCall;
    inScene_ = true;
    return kOk;
}

Result Device::EndScene()
{
    if (!inScene_)
        return kInvalidCall;
    inScene_ = false;
    return kOk;
}

Result Device::Clear(uint32_t flags, Color color, float z, uint32_t stencil)
{
    if ((flags & (kClearZBuffer | kClearStencil)) && !depthTarget_)
        return kInvalidCall;
    // On a lost device the call reports success and does nothing, as StretchRect and SubmitDraw
    // also do, so callers learn of the loss from Present or TestCooperativeLevel. Arguments are
    // checked first, so a bad call fails either way.
    if (status_ != Status::Ok)
        return kOk;
    backend_->Clear(state_.viewport, flags, color, z, stencil);
    return kOk;
}

Result Device::Present()
{
    // Both Lost and NotReset are reported as kDeviceLost here; TestCooperativeLevel tells them
    // apart.
    if (status_ != Status::Ok)
        return kDeviceLost;
    if (inScene_)
        return kInvalidCall;
    backend_->Present();
    return kOk;
}

// State

Result Device::SetRenderState(RenderState state, uint32_t value)
{
    int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(RenderState::Count))
        return kInvalidCall;
    // While recording, the value goes only into the block and the live state stays as it was, so
    // GetRenderState keeps returning the old value. Stage and sampler states follow the same rule,
    // while the other setters write to state_ even during recording.
    if (recording_)
        recorded_->entries_.push_back({ StateBlock::Kind::Render, 0, i, value });
    else
        state_.render[i] = value;
    return kOk;
}

Result Device::GetRenderState(RenderState state, uint32_t* value) const
{
    int i = static_cast<int>(state);
    if (!value || i < 0 || i >= static_cast<int>(RenderState::Count))
        return kInvalidCall;
    *value = state_.render[i];
    return kOk;
}

Result Device::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(TextureStageState::Count))
        return kInvalidCall;
    // Only stage 0 takes part in drawing; the others are accepted and ignored.
    if (stage != 0)
        return kOk;
    if (recording_)
        recorded_->entries_.push_back({ StateBlock::Kind::Stage, 0, i, value });
    else
        state_.stage[i] = value;
    return kOk;
}

Result Device::SetSamplerState(uint32_t unit, SamplerState state, uint32_t value)
{
    int i = static_cast<int>(state);
    if (unit >= kTextureUnits || i < 0 || i >= static_cast<int>(SamplerState::Count))
        return kInvalidCall;
    if (recording_)
        recorded_->entries_.push_back({ StateBlock::Kind::Sampler, static_cast<uint8_t>(unit), i, value });
    else
        state_.sampler[unit][i] = value;
    return kOk;
}

Result Device::SetTexture(uint32_t unit, Texture* texture)
{
    if (unit >= kTextureUnits)
        return kInvalidCall;
    // No reference is taken, so binding does not keep the texture alive; Untrack empties the slot
    // when the texture goes.
    state_.textures[unit] = texture;
    return kOk;
}

Result Device::SetTransform(TransformType type, const dx::Matrix* matrix)
{
    int i = static_cast<int>(type);
    if (!matrix || i < 0 || i >= static_cast<int>(TransformType::Count))
        return kInvalidCall;
    state_.transforms[i] = *matrix;
    return kOk;
}

Result Device::GetTransform(TransformType type, dx::Matrix* matrix) const
{
    int i = static_cast<int>(type);
    if (!matrix || i < 0 || i >= static_cast<int>(TransformType::Count))
        return kInvalidCall;
    *matrix = state_.transforms[i];
    return kOk;
}

Result Device::SetLight(uint32_t index, const Light* light)
{
    // There is a single light, so index 0 is the only one accepted, here and in LightEnable.
    if (index != 0 || !light)
        return kInvalidCall;
    state_.light = *light;
    return kOk;
}

Result Device::LightEnable(uint32_t index, bool enable)
{
    if (index != 0)
        return kInvalidCall;
    state_.lightEnabled = enable;
    return kOk;
}

Result Device::SetMaterial(const Material* material)
{
    if (!material)
        return kInvalidCall;
    state_.material = *material;
    return kOk;
}

Result Device::SetViewport(const Viewport* viewport)
{
    if (!viewport || !renderTarget_)
        return kInvalidCall;
    const SurfaceDesc& target = renderTarget_->desc();
    // Widened to 64 bits so the sum cannot wrap: x = 4294967295 with width = 2 gives 4294967297
    // and is refused, where 32 bits would give 1 and pass.
    uint64_t right = uint64_t(viewport->x) + viewport->width;
    uint64_t bottom = uint64_t(viewport->y) + viewport->height;
    if (viewport->width == 0 || viewport->height == 0 || right > target.width || bottom > target.height)
        return kInvalidCall;
    // Written as a negated condition so that a NaN depth, which fails every comparison, is
    // rejected too.
    if (!(viewport->minZ >= 0.0f && viewport->maxZ <= 1.0f && viewport->minZ <= viewport->maxZ))
        return kInvalidCall;
    state_.viewport = *viewport;
    return kOk;
}

Result Device::GetViewport(Viewport* viewport) const
{
    if (!viewport)
        return kInvalidCall;
    *viewport = state_.viewport;
    return kOk;
}

Result Device::SetFVF(uint32_t fvf)
{
    state_.fvf = fvf;
    // The vertex format comes from either the FVF code or a declaration, and setting one clears
    // the other. StreamsCover looks at the declaration first, so a stale one would override the
    // new code.
    state_.declaration = nullptr;
    return kOk;
}

Result Device::SetVertexDeclaration(VertexDeclaration* declaration)
{
    state_.declaration = declaration;
    // Unbinding with null leaves fvf alone. It does not bring back a code that an earlier
    // declaration cleared.
    if (declaration)
        state_.fvf = 0;
    return kOk;
}

Result Device::SetStreamSource(uint32_t stream, Buffer* buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= kStreams || (buffer && buffer->kind() != Buffer::Kind::Vertex))
        return kInvalidCall;
    state_.streams[stream] = { buffer, offset, stride };
    return kOk;
}

Result Device::SetIndices(Buffer* indices)
{
    // Both index widths are accepted; the buffer's kind later tells DrawIndexedPrimitive whether
    // to read 2 or 4 bytes per index.
    if (indices && indices->kind() == Buffer::Kind::Vertex)
        return kInvalidCall;
    state_.indices = indices;
    return kOk;
}

Result Device::SetProgram(Program* program)
{
    state_.program = program;
    return kOk;
}

// State blocks

Result Device::BeginStateBlock()
{
    if (recording_)
        return kInvalidCall;
    // The device holds the block until EndStateBlock hands that reference to the caller, or until
    // a successful Reset releases it and ends the recording.
    recorded_ = new StateBlock(this);
    recording_ = true;
    return kOk;
}

Result Device::EndStateBlock(StateBlock** out)
{
    if (!recording_ || !out)
        return kInvalidCall;
    recording_ = false;
    *out = recorded_;
    recorded_ = nullptr;
    backend_->Note("CreateStateBlock", *out);
    return kOk;
}

// Objects

Result Device::CreateTexture(
    uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool, Texture** out)
{
    constexpr uint32_t kMaxSide = 8192;
    if (!out || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide
        || format != Format::A8R8G8B8)
        return kInvalidCall;
    // Render targets are limited to the default pool, so each one is counted below and holds up a
    // Reset.
    if ((usage & kUsageRenderTarget) && pool != Pool::Default)
        return kInvalidCall;
    SurfaceDesc desc { format, ResourceType::Texture, usage, pool, 0, 0, width, height };
    auto* texture = new Texture(this, desc);
    // Feeds ResetBlockers: Reset is refused while this count is above zero.
    if (pool == Pool::Default)
        ++defaultPoolTextures_;
    backend_->CreateTexture(*texture);
    backend_->Note("CreateTexture", texture);
    *out = texture;
    return kOk;
}

Result Device::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool, Buffer** out)
{
    if (!out || size == 0)
        return kInvalidCall;
    *out = new Buffer(this, Buffer::Kind::Vertex, size, fvf);
    backend_->Note("CreateVertexBuffer", *out);
    return kOk;
}

Result Device::CreateIndexBuffer(uint32_t size, uint32_t usage, bool index32, Pool pool, Buffer** out)
{
    if (!out || size == 0)
        return kInvalidCall;
    *out = new Buffer(this, index32 ? Buffer::Kind::Index32 : Buffer::Kind::Index16, size, 0);
    return kOk;
}

Result Device::CreateVertexDeclaration(const VertexElement* elements, size_t count, VertexDeclaration** out)
{
    if (!out || !elements || count == 0)
        return kInvalidCall;
    // Checking the stream numbers once here lets StreamsCover index state_.streams with them
    // directly on every draw.
    for (size_t i = 0; i < count; ++i)
        if (elements[i].stream >= kStreams)
            return kInvalidCall;
    *out = new VertexDeclaration(this, std::vector<VertexElement>(elements, elements + count));
    backend_->Note("CreateVertexDeclaration", *out);
    return kOk;
}

Result Device::CreateProgram(
    const std::string& vertex, const std::string& fragment, Program** out, std::string* error)
{
    if (!out)
        return kInvalidCall;
    auto* program = new Program(this, vertex, fragment);
    if (!backend_->CompileProgram(*program, error)) {
        // Gives up the reference from creation, and the caller's out pointer is left untouched on
        // failure.
        program->Release();
        return kFail;
    }
    *out = program;
    return kOk;
}

Result Device::CreateOffscreenPlainSurface(
    uint32_t width, uint32_t height, Format format, Pool pool, Surface** out)
{
    // System memory surfaces do not count towards ResetBlockers. This is the one kind
    // GetRenderTargetData accepts as its destination.
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8 || pool != Pool::SystemMem)
        return kInvalidCall;
    SurfaceDesc desc { format, ResourceType::Surface, 0, pool, 0, 0, width, height };
    *out = new Surface(this, Surface::Kind::Offscreen, desc, nullptr);
    return kOk;
}

// Surfaces

Result Device::GetRenderTarget(uint32_t index, Surface** out)
{
    if (index != 0 || !out || !renderTarget_)
        return kInvalidCall;
    // The caller owns this reference and must release it. If the surface is the back buffer, a
    // forgotten one shows up in ExternalRefs and makes Reset fail.
    renderTarget_->AddRef();
    *out = renderTarget_;
    return kOk;
}

Result Device::SetRenderTarget(uint32_t index, Surface* surface)
{
    if (index != 0 || !surface)
        return kInvalidCall;
    // A colour target is the back buffer or a surface whose containing texture was created as a
    // render target.
    bool isTarget = surface->kind() == Surface::Kind::BackBuffer
        || (surface->container() && surface->container()->isRenderTarget());
    if (!isTarget)
        return kInvalidCall;
    // The new reference is taken before the old one is dropped, so setting the surface that is
    // already bound cannot destroy it in between.
    surface->AddRef();
    SafeRelease(renderTarget_);
    renderTarget_ = surface;
    // Setting a render target resets the viewport to cover it.
    state_.viewport = { 0, 0, surface->desc().width, surface->desc().height, 0.0f, 1.0f };
    BindTargets();
    return kOk;
}

Result Device::GetDepthStencilSurface(Surface** out)
{
    if (!out)
        return kInvalidCall;
    if (!depthTarget_) {
        *out = nullptr;
        return kFail;
    }
    depthTarget_->AddRef();
    *out = depthTarget_;
    return kOk;
}

Result Device::SetDepthStencilSurface(Surface* surface)
{
    if (surface && surface->kind() != Surface::Kind::DepthStencil)
        return kInvalidCall;
    // Null is allowed and unbinds depth, after which Clear refuses the depth and stencil flags.
    // For a real surface the reference is again taken before the old one is released.
    if (surface)
        surface->AddRef();
    SafeRelease(depthTarget_);
    depthTarget_ = surface;
    BindTargets();
    return kOk;
}

Result Device::GetBackBuffer(Surface** out)
{
    if (!out)
        return kInvalidCall;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return kOk;
}

Result Device::StretchRect(
    Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, Filter filter)
{
    // Only whole surfaces can be copied, so passing either rectangle is an error, as is copying a
    // surface onto itself.
    if (!source || !dest || sourceRect || destRect || source == dest)
        return kInvalidCall;
    auto isColourTarget = [](Surface* s) {
        return s->kind() == Surface::Kind::BackBuffer || (s->container() && s->container()->isRenderTarget());
    };
    // The destination must be a colour target, but the source may also be a surface of any
    // ordinary texture.
    if (!isColourTarget(dest) || !(isColourTarget(source) || source->container()))
        return kInvalidCall;
    if (status_ != Status::Ok)
        return kOk;
    if (Texture* t = source->container())
        t->RestorePixels();
    backend_->StretchRect(*source, *dest, filter);
    return kOk;
}

Result Device::GetRenderTargetData(Surface* renderTarget, Surface* dest)
{
    if (!renderTarget || !dest || dest->kind() != Surface::Kind::Offscreen)
        return kInvalidCall;
    const SurfaceDesc& s = renderTarget->desc();
    // The copy does not scale, so both surfaces must have the same size.
    if (s.width != dest->desc().width || s.height != dest->desc().height)
        return kInvalidCall;
    backend_->ReadBack(*renderTarget, dest->pixels_);
    return kOk;
}

// Draws

bool Device::StreamsCover(uint32_t vertexEnd) const
{
    if (state_.declaration) {
        for (const VertexElement& e : state_.declaration->elements()) {
            const StreamBinding& s = state_.streams[e.stream];
            if (!s.buffer)
                return false;
            // With offset 0, stride 24, vertexEnd 3 and a 4-byte element at offset 12, the need is
            // 24 * 2 + 12 + 4 = 64 bytes, so a 64-byte buffer is enough. A vertexEnd of 0 is
            // measured as if it were 1. The 64-bit arithmetic keeps a large stride times count
            // from wrapping.
            uint64_t need = uint64_t(s.offset) + uint64_t(s.stride) * (vertexEnd ? vertexEnd - 1 : 0)
                + e.offset + DeclTypeSize(e.type);
            if (need > s.buffer->size())
                return false;
        }
        return true;
    }
    // An FVF layout reads stream 0 alone, and with no code set there is no layout to draw with.
    const StreamBinding& s = state_.streams[0];
    if (!s.buffer || state_.fvf == 0)
        return false;
    uint64_t need = uint64_t(s.offset) + uint64_t(s.stride) * (vertexEnd ? vertexEnd - 1 : 0)
        + FvfVertexSize(state_.fvf);
    return need <= s.buffer->size();
}

// The common end of all three draw methods, which check their own vertex sources before coming
// here. It fills in the state and target size and rejects an empty draw.
Result Device::SubmitDraw(DrawCall& call)
{
    if (call.primitiveCount == 0)
        return kInvalidCall;
    if (status_ != Status::Ok)
        return kOk;
    // Points at the live state rather than a copy, so a backend that defers work has to take what
    // it needs during Draw.
    call.state = &state_;
    call.targetWidth = renderTarget_->desc().width;
    call.targetHeight = renderTarget_->desc().height;
    for (Texture* t : state_.textures)
        if (t)
            t->RestorePixels();
    backend_->Draw(call);
    return kOk;
}

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    DrawCall call;
    call.primitive = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.startVertex = startVertex;
    // The end is counted from the start of the stream: startVertex 4 with 6 vertices asks for room
    // up to vertex 10.
    if (!StreamsCover(startVertex + call.vertexCount))
        return kInvalidCall;
    return SubmitDraw(call);
}

Result Device::DrawPrimitiveUP(
    PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    // The vertices come from the caller's memory, so the streams are not checked. The layout must
    // be an FVF code, and since binding a declaration clears that code, this call fails while one
    // is bound.
    if (!vertices || state_.fvf == 0 || stride < FvfVertexSize(state_.fvf))
        return kInvalidCall;
    DrawCall call;
    call.primitive = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.userVertices = vertices;
    call.userStride = stride;
    return SubmitDraw(call);
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
    uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    if (!state_.indices)
        return kInvalidCall;
    uint32_t indexSize = state_.indices->kind() == Buffer::Kind::Index32 ? 4 : 2;
    uint32_t indexCount = PrimitiveVertexCount(type, primitiveCount);
    if (uint64_t(startIndex + indexCount) * indexSize > state_.indices->size() || baseVertex < 0)
        return kInvalidCall;
    // Indices are relative to baseVertex, so with baseVertex 10, minIndex 4 and vertexCount 4 the
    // streams must reach vertex 18.
    if (!StreamsCover(uint32_t(baseVertex) + minIndex + vertexCount))
        return kInvalidCall;
    // Every index must stay inside the range the caller declared (and the streams hold).
    const uint8_t* bytes = state_.indices->bytes().data() + size_t(startIndex) * indexSize;
    // Reads every index on the CPU, so the cost grows with the size of the draw. With minIndex 4
    // and vertexCount 4, indices 4 to 7 pass and 8 is refused.
    for (uint32_t i = 0; i < indexCount; ++i) {
        uint32_t index = indexSize == 4 ? reinterpret_cast<const uint32_t*>(bytes)[i]
                                        : reinterpret_cast<const uint16_t*>(bytes)[i];
        if (index < minIndex || index >= minIndex + vertexCount)
            return kInvalidCall;
    }
    DrawCall call;
    call.primitive = type;
    call.primitiveCount = primitiveCount;
    // For an indexed draw this field carries the number of indices, not the vertexCount argument,
    // which only bounds the index range.
    call.vertexCount = indexCount;
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.startIndex = startIndex;
    return SubmitDraw(call);
}

} // namespace gpu
