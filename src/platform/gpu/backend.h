#pragma once

#include "platform/gpu/device_state.h"
#include "platform/gpu/resources.h"
#include "platform/gpu/types.h"

#include <string>

namespace gpu {

class Texture;
class Buffer;
class Program;
class Surface;
class DeviceObject;

// What a device does to real (or recorded) hardware. The device keeps all state and the
// rules; a backend only carries out resolved work.
class Backend {
public:
    virtual ~Backend() = default;

    // Sizes the back buffer and switches windowed / full screen.
    virtual bool Configure(const PresentParams& params, std::string* error) = 0;
    virtual void CreateTexture(Texture& texture) = 0;
    virtual void UploadTexture(Texture& texture) = 0;
    // Fills the CPU copy of a texture whose copy the backend dropped, from its own pixels.
    virtual void FetchTexture(Texture& texture) = 0;
    virtual void UploadBuffer(Buffer& buffer) = 0;
    virtual bool CompileProgram(Program& program, std::string* error) = 0;
    virtual void Destroy(ObjectKind kind, uint32_t backendId) = 0;
    virtual void BindRenderTarget(Surface* color, Surface* depth) = 0;
    virtual void Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    virtual void StretchRect(Surface& source, Surface& dest, Filter filter) = 0;
    // Copies a render target's pixels, rows top first, into dest's CPU copy.
    virtual void ReadBack(Surface& source, std::vector<uint32_t>& dest) = 0;
    virtual void Present() = 0;
    // Device-level events, for backends that log them.
    virtual void Note(const char* event, const void* object) { }
};

} // namespace gpu
