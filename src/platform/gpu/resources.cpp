/*
 * Implements the objects a device hands out: their lifetime, their locks and their CPU copies. The
 * base class registers an object with its device and, on destruction, tells the backend and
 * unregisters it. Lock gives out a pointer into the CPU copy and the matching unlock passes the
 * result to the backend, one lock at a time. A texture's copy may be absent, either held as a
 * source or left with the backend, and LockRect brings it back. Device pointers are tested before
 * use because an object can outlive its device.
 */
#include "platform/gpu/resources.h"

#include "platform/gpu/device.h"
#include "platform/os/large_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gpu {

DeviceObject::DeviceObject(Device* device, ObjectKind kind)
    : device_(device)
    , objectKind_(kind)
{
    if (device_)
        device_->Track(this);
}

DeviceObject::~DeviceObject()
{
    if (!device_)
        return;
    // Indexed by ObjectKind, so the names must keep the enum's order.
    static constexpr const char* kReleaseNames[] = { "ReleaseSurface", "ReleaseTexture", "ReleaseBuffer",
        "ReleaseVertexDeclaration", "ReleaseStateBlock", "ReleaseProgram" };
    device_->backend().Note(kReleaseNames[static_cast<int>(objectKind_)], this);
    // An id of 0 means the backend holds nothing for this object.
    if (backendId)
        device_->backend().Destroy(objectKind_, backendId);
    device_->Untrack(this);
}

// Surface

Surface::Surface(Device* device, Kind kind, const SurfaceDesc& desc, Texture* container)
    : DeviceObject(device, ObjectKind::Surface)
    , kind_(kind)
    , desc_(desc)
    , container_(container)
{
    if (kind == Kind::Offscreen)
        pixels_.assign(static_cast<size_t>(desc.width) * desc.height, 0);
}

uint32_t Surface::AddRef()
{
    // A texture's surface has no life of its own: its references count on the texture, which
    // deletes it. Releasing the last one therefore destroys this surface too, and nothing here may
    // be touched afterwards.
    return container_ ? container_->AddRef() : DeviceObject::AddRef();
}

uint32_t Surface::Release()
{
    return container_ ? container_->Release() : DeviceObject::Release();
}

Result Surface::GetDesc(SurfaceDesc* out) const
{
    if (!out)
        return kInvalidCall;
    *out = desc_;
    return kOk;
}

Result Surface::LockRect(LockedRect* out, uint32_t flags)
{
    if (kind_ != Kind::Offscreen || locked_ || !out)
        return kInvalidCall;
    locked_ = true;
    out->pitch = static_cast<int>(desc_.width * 4);
    out->bits = pixels_.data();
    return kOk;
}

Result Surface::UnlockRect()
{
    if (!locked_)
        return kInvalidCall;
    locked_ = false;
    return kOk;
}

// Texture

Texture::Texture(Device* device, const SurfaceDesc& desc)
    : DeviceObject(device, ObjectKind::Texture)
    , desc_(desc)
    , pixels_(plat::LargeZeroedVector<uint32_t>(static_cast<size_t>(desc.width) * desc.height))
{
    SurfaceDesc level = desc;
    level.type = ResourceType::Surface;
    // The surface gets a pointer to a texture still under construction, so its constructor may
    // only store it.
    surface_ = new Surface(device, Surface::Kind::TextureLevel, level, this);
}

Texture::~Texture()
{
    if (device() && desc_.pool == Pool::Default)
        --device()->defaultPoolTextures_;
    // Direct delete, since Release would go to the texture's count. It runs before the base
    // destructor, so the log shows ReleaseSurface ahead of ReleaseTexture.
    delete surface_;
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const
{
    if (level != 0 || !out)
        return kInvalidCall;
    *out = desc_;
    return kOk;
}

Result Texture::GetSurfaceLevel(uint32_t level, Surface** out)
{
    if (level != 0 || !out)
        return kInvalidCall;
    // The caller pays this back by releasing either the surface or the texture, as both reach the
    // same count.
    AddRef();
    *out = surface_;
    return kOk;
}

Result Texture::LockRect(uint32_t level, LockedRect* out, uint32_t flags)
{
    if (level != 0 || !out || locked_ || isRenderTarget())
        return kInvalidCall;
    const bool discard = (flags & kLockDiscard) != 0;
    // A discarding lock skips this, as the caller will overwrite the pixels and making them again
    // would be wasted work.
    if (!discard)
        RestorePixels();
    // Reached with a source only when discarding; the source is dropped so that a later restore
    // can't overwrite what the caller writes. Without a source the pixels are with the backend,
    // and are fetched unless discarded. A copy already present is kept as it is, even on discard.
    if (!holdsPixels_) {
        source_ = nullptr;
        pixels_ = plat::LargeZeroedVector<uint32_t>(static_cast<size_t>(desc_.width) * desc_.height);
        holdsPixels_ = true;
        if (!discard && device())
            device()->backend().FetchTexture(*this);
    }
    locked_ = true;
    out->pitch = static_cast<int>(desc_.width * 4);
    out->bits = pixels_.data();
    return kOk;
}

void Texture::DropPixels()
{
    // A copy of a megabyte or more (a screen-sized image) leaves a hole in the heap that
    // stays resident unless given back.
    const bool large = pixels_.size() * sizeof(uint32_t) >= (size_t(1) << 20);
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity. The
    // size had to be read first: 512 x 512 pixels is exactly the megabyte that counts as large.
    std::vector<uint32_t>().swap(pixels_);
    holdsPixels_ = false;
    if (large)
        plat::ReturnFreePages();
}

void Texture::HoldAsSource(PixelSource source)
{
    DropPixels();
    source_ = std::move(source);
}

void Texture::RestorePixels()
{
    if (!source_)
        return;
    pixels_ = plat::LargeZeroedVector<uint32_t>(static_cast<size_t>(desc_.width) * desc_.height);
    holdsPixels_ = true;
    // The source is taken out before it runs, so it runs once and whatever it captured is freed
    // when this statement ends.
    std::exchange(source_, nullptr)(pixels_);
}

Result Texture::UnlockRect(uint32_t level)
{
    if (level != 0 || !locked_)
        return kInvalidCall;
    locked_ = false;
    if (device())
        device()->backend().UploadTexture(*this);
    return kOk;
}

// Buffer

Buffer::Buffer(Device* device, Kind kind, uint32_t size, uint32_t fvf)
    : DeviceObject(device, ObjectKind::Buffer)
    , kind_(kind)
    , fvf_(fvf)
    , bytes_(size, 0)
{
}

Result Buffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags)
{
    if (!out || locked_ || offset > bytes_.size())
        return kInvalidCall;
    // Subtracting can't wrap, because the offset was checked above, while offset + size could. In
    // a 100-byte buffer, offset 96 allows 4 bytes but not 5. Size 0 skips the check and means no
    // stated length.
    if (size != 0 && size > bytes_.size() - offset)
        return kInvalidCall;
    locked_ = true;
    *out = bytes_.data() + offset;
    return kOk;
}

Result Buffer::Unlock()
{
    if (!locked_)
        return kInvalidCall;
    locked_ = false;
    // Raised before the upload call, so the backend already sees the new number there.
    ++generation_;
    if (device())
        device()->backend().UploadBuffer(*this);
    return kOk;
}

// Declarations, state blocks, programs

VertexDeclaration::VertexDeclaration(Device* device, std::vector<VertexElement> elements)
    : DeviceObject(device, ObjectKind::Declaration)
    , elements_(std::move(elements))
{
}

StateBlock::StateBlock(Device* device)
    : DeviceObject(device, ObjectKind::StateBlock)
{
    if (device)
        ++device->stateBlocks_;
}

StateBlock::~StateBlock()
{
    if (device())
        --device()->stateBlocks_;
}

Result StateBlock::Apply()
{
    Device* d = device();
    if (!d)
        return kInvalidCall;
    // Entries are replayed in recorded order through the device's setters, so for a repeated state
    // the last one wins.
    for (const Entry& e : entries_) {
        switch (e.kind) {
        case Kind::Render:
            d->SetRenderState(static_cast<RenderState>(e.state), e.value);
            break;
        case Kind::Stage:
            d->SetTextureStageState(e.unit, static_cast<TextureStageState>(e.state), e.value);
            break;
        case Kind::Sampler:
            d->SetSamplerState(e.unit, static_cast<SamplerState>(e.state), e.value);
            break;
        }
    }
    return kOk;
}

Program::Program(Device* device, std::string vertex, std::string fragment)
    : DeviceObject(device, ObjectKind::Program)
    , vertex_(std::move(vertex))
    , fragment_(std::move(fragment))
{
}

int Program::Declare(const std::string& name, UniformType type, int width, int count)
{
    // A name already declared gives back its index and keeps its first type, width and count.
    // Uniforms are only appended here, so indices handed out earlier stay good.
    for (size_t i = 0; i < uniforms_.size(); ++i)
        if (uniforms_[i].name == name)
            return static_cast<int>(i);
    Uniform u { name, type, static_cast<uint8_t>(width), static_cast<uint16_t>(count), {} };
    u.values.assign(static_cast<size_t>(width) * count, 0.0f);
    uniforms_.push_back(std::move(u));
    return static_cast<int>(uniforms_.size() - 1);
}

void Program::Set(int index, const float* values, size_t floats)
{
    if (index < 0 || index >= static_cast<int>(uniforms_.size()))
        return;
    auto& dst = uniforms_[index].values;
    // Copies the smaller of the two sizes: 16 floats given to a 4-float uniform store 4, and a
    // short input leaves the remaining values unchanged.
    std::memcpy(dst.data(), values, std::min(floats, dst.size()) * sizeof(float));
}

// Vertex formats

uint32_t DeclTypeSize(DeclType type)
{
    switch (type) {
    case DeclType::Float1:
        return 4;
    case DeclType::Float2:
        return 8;
    case DeclType::Float3:
        return 12;
    case DeclType::Float4:
        return 16;
    case DeclType::Color:
    case DeclType::UByte4:
        return 4;
    }
    return 0;
}

std::vector<VertexElement> FvfElements(uint32_t fvf)
{
    std::vector<VertexElement> e;
    uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage usage) {
        e.push_back({ 0, offset, type, usage, 0 });
        offset = static_cast<uint16_t>(offset + DeclTypeSize(type));
    };
    // The order of these tests is the order of the fields in memory. Flags 0x142 (position,
    // diffuse, texture) give offsets 0, 12 and 16, and a vertex size of 24. Bits not tested here
    // add nothing.
    if (fvf & kFvfXyz)
        add(DeclType::Float3, DeclUsage::Position);
    if (fvf & kFvfNormal)
        add(DeclType::Float3, DeclUsage::Normal);
    if (fvf & kFvfPSize)
        add(DeclType::Float1, DeclUsage::PSize);
    if (fvf & kFvfDiffuse)
        add(DeclType::Color, DeclUsage::Color);
    if (fvf & kFvfTex1)
        add(DeclType::Float2, DeclUsage::TexCoord);
    return e;
}

uint32_t FvfVertexSize(uint32_t fvf)
{
    uint32_t size = 0;
    for (const auto& e : FvfElements(fvf))
        size += DeclTypeSize(e.type);
    return size;
}

} // namespace gpu
