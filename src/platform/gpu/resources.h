#pragma once

#include "platform/gpu/ref_counted.h"
#include "platform/gpu/types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gpu {

class Device;
class Texture;

enum class ObjectKind : uint8_t { Surface, Texture, Buffer, Declaration, StateBlock, Program };

// Every object made by a device. While the device lives it keeps a list of them, so that
// the backend objects can be freed when the device goes first; after that the object is
// detached (device() is null) and releasing it only frees memory.
class DeviceObject : public RefCounted {
public:
    Device* device() const { return device_; }
    ObjectKind objectKind() const { return objectKind_; }
    // Backend handle (a GL name, or 0).
    uint32_t backendId = 0;

protected:
    DeviceObject(Device* device, ObjectKind kind);
    ~DeviceObject() override;

private:
    friend class Device;
    Device* device_;
    ObjectKind objectKind_;
};

// A 2D image: level 0 of a texture, the back buffer, the depth-stencil buffer, or an
// off-screen plain surface in system memory.
class Surface : public DeviceObject {
public:
    enum class Kind { TextureLevel, BackBuffer, DepthStencil, Offscreen };

    uint32_t AddRef() override;
    uint32_t Release() override;

    Result GetDesc(SurfaceDesc* out) const;
    // Only off-screen surfaces can be locked; the rows run top first.
    Result LockRect(LockedRect* out, uint32_t flags);
    Result UnlockRect();

    Kind kind() const { return kind_; }
    Texture* container() const { return container_; }
    const SurfaceDesc& desc() const { return desc_; }
    std::vector<uint32_t>& pixels() { return pixels_; }

private:
    friend class Device;
    friend class Texture;
    Surface(Device* device, Kind kind, const SurfaceDesc& desc, Texture* container);

    Kind kind_;
    SurfaceDesc desc_;
    Texture* container_;
    std::vector<uint32_t> pixels_; // off-screen surfaces only
    bool locked_ = false;
};

// A one-level A8R8G8B8 texture with a CPU copy of its pixels (row 0 at the top). A backend
// that keeps the pixels itself may drop the copy once it has them; a lock then fetches them
// back. A texture not yet drawn may hold its pixels in a smaller form (its image file) that
// makes the copy again when it is first needed.
class Texture : public DeviceObject {
public:
    // Makes the texture's pixels again into its CPU copy (of width x height zeros).
    using PixelSource = std::function<void(std::vector<uint32_t>& pixels)>;

    Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const;
    // Adds a reference (to the texture) and hands out its level-0 surface.
    Result GetSurfaceLevel(uint32_t level, Surface** out);
    Result LockRect(uint32_t level, LockedRect* out, uint32_t flags);
    Result UnlockRect(uint32_t level);

    const SurfaceDesc& desc() const { return desc_; }
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // For backends that write the CPU copy (read-back, copies).
    std::vector<uint32_t>& pixelStore() { return pixels_; }
    // For backends that hold the pixels: frees the CPU copy until the next lock.
    void DropPixels();
    // Frees the CPU copy, which `source` makes again when the texture is first drawn, copied
    // from or locked. Only for a texture that no backend has the pixels of.
    void HoldAsSource(PixelSource source);
    // The CPU copy made again from its source, when the texture holds one (the device does
    // this before a draw or copy reads the texture).
    void RestorePixels();
    bool holdsPixels() const { return holdsPixels_; }
    bool isRenderTarget() const { return (desc_.usage & kUsageRenderTarget) != 0; }

private:
    friend class Device;
    Texture(Device* device, const SurfaceDesc& desc);
    ~Texture() override;

    SurfaceDesc desc_;
    std::vector<uint32_t> pixels_;
    Surface* surface_ = nullptr;
    PixelSource source_;
    bool locked_ = false;
    bool holdsPixels_ = true;
};

// Vertex or index data with a CPU copy; Unlock hands the bytes to the backend.
class Buffer : public DeviceObject {
public:
    enum class Kind { Vertex, Index16, Index32 };

    Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
    Result Unlock();

    Kind kind() const { return kind_; }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t fvf() const { return fvf_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Bumped on every unlock, so backends know when to upload again.
    uint32_t generation() const { return generation_; }

private:
    friend class Device;
    Buffer(Device* device, Kind kind, uint32_t size, uint32_t fvf);

    Kind kind_;
    uint32_t fvf_;
    std::vector<uint8_t> bytes_;
    uint32_t generation_ = 1;
    bool locked_ = false;
};

using VertexBuffer = Buffer;
using IndexBuffer = Buffer;

class VertexDeclaration : public DeviceObject {
public:
    const std::vector<VertexElement>& elements() const { return elements_; }

private:
    friend class Device;
    VertexDeclaration(Device* device, std::vector<VertexElement> elements);

    std::vector<VertexElement> elements_;
};

// A recorded list of state changes; Apply sets exactly those.
class StateBlock : public DeviceObject {
public:
    enum class Kind : uint8_t { Render, Stage, Sampler };
    struct Entry {
        Kind kind;
        uint8_t unit;
        int state;
        uint32_t value;
    };

    Result Apply();
    const std::vector<Entry>& entries() const { return entries_; }

private:
    friend class Device;
    explicit StateBlock(Device* device);
    ~StateBlock() override;

    std::vector<Entry> entries_;
};

// A linked pair of GLSL programs with the values of its uniforms, which the backend uploads
// at each draw.
class Program : public DeviceObject {
public:
    enum class UniformType : uint8_t { Float, Int };
    struct Uniform {
        std::string name;
        UniformType type;
        // Floats per element: 1 to 4, or 16 for a matrix.
        uint8_t width;
        uint16_t count;
        std::vector<float> values;
        // The backend's own, for each of its variants of the program (with and without
        // the alpha test): the location (-2 = not yet looked up) and the last upload.
        std::array<int32_t, 2> location { -2, -2 };
        std::array<std::vector<float>, 2> uploaded {};
    };

    // Declares a uniform (idempotent) and returns its index.
    int Declare(const std::string& name, UniformType type, int width, int count);
    void Set(int index, const float* values, size_t floats);
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    std::vector<Uniform>& uniforms() { return uniforms_; }
    const std::string& vertexSource() const { return vertex_; }
    const std::string& fragmentSource() const { return fragment_; }

private:
    friend class Device;
    Program(Device* device, std::string vertex, std::string fragment);

    std::string vertex_, fragment_;
    std::vector<Uniform> uniforms_;
};

// Bytes per vertex of a flexible vertex format, and its declaration on stream 0.
uint32_t FvfVertexSize(uint32_t fvf);
std::vector<VertexElement> FvfElements(uint32_t fvf);
uint32_t DeclTypeSize(DeclType type);

} // namespace gpu
