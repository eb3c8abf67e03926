#pragma once

#include "platform/gpu/backend.h"
#include "platform/gpu/draw_signature.h"
#include "platform/gpu/frame_pacer.h"
#include "platform/gpu/gl_state_cache.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Window;

namespace gpu {

// OpenGL 3.3 core over an SDL window. The back buffer is an off-screen target of the
// requested size, stretched onto the window at Present. Every target keeps its top row first
// in memory, as the window and textures do.
class GlBackend : public Backend {
public:
    // Null (and *error set) when no GL 3.3 core context can be made for the window.
    static std::unique_ptr<GlBackend> Create(SDL_Window* window, std::string* error);
    ~GlBackend() override;

    uint32_t shaderVersion() const { return shaderVersion_; }
    // Benchmarks measure frames without the 60 Hz wait.
    void SetPacing(bool on) { pacing_ = on; }
    // Every clear, draw and copy carried out as it comes, with the alpha test in every program:
    // tests compare the picture with the one the shortcuts give.
    void SetPlainDrawing(bool on) { plain_ = on; }

    bool Configure(const PresentParams& params, std::string* error) override;
    void CreateTexture(Texture& texture) override;
    void UploadTexture(Texture& texture) override;
    void FetchTexture(Texture& texture) override;
    void UploadBuffer(Buffer& buffer) override;
    bool CompileProgram(Program& program, std::string* error) override;
    void Destroy(ObjectKind kind, uint32_t backendId) override;
    void BindRenderTarget(Surface* color, Surface* depth) override;
    void Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil) override;
    void Draw(const DrawCall& call) override;
    void StretchRect(Surface& source, Surface& dest, Filter filter) override;
    void ReadBack(Surface& source, std::vector<uint32_t>& dest) override;
    void Present() override;

private:
    struct FixedUniforms;
    struct CommonLocations {
        int32_t target, alphaFunc, alphaRef;
        float last[4] = { -1, -1, -1, -1 }; // target x, y, alpha function, reference
    };
    struct Target {
        uint32_t framebuffer = 0;
        uint32_t width = 0, height = 0;
        bool texture = false;
    };
    // A copy of the back buffer into a texture target that nothing has read yet. The game
    // captures every frame and hardly ever looks at the capture, so the scaled copy (a
    // draw of its own on a software rasteriser) is made only when the texture is read.
    // Until then the pixels stay in the back buffer, or in the spare colour buffer once
    // the back buffer is drawn on again.
    struct PendingCopy {
        uint32_t texture = 0; // 0: none
        Target to;
        uint32_t filter = 0;
        bool inBackBuffer = false;
    };

    struct ClearValues {
        uint32_t flags = 0;
        Color color = 0;
        float z = 0;
        uint32_t stencil = 0;
        bool operator==(const ClearValues&) const = default;
    };
    // The opening of the last frames: a clear of the whole back buffer and the draw after it.
    // Once the same opening has been seen twice running, the back buffer after it is kept
    // and a frame that opens the same way again starts from that picture instead of drawing
    // it (the title's background, the field's sky: the largest draw of the frame).
    struct Opening {
        bool clearWaiting = false; // the clear waits for the draw after it
        ClearValues clear;
        ClearValues lastClear;
        std::vector<uint8_t> signature, lastSignature;
        bool kept = false; // the picture after lastClear and lastSignature is kept
        bool keepAfterDraw = false;
    };

    GlBackend(SDL_Window* window, void* context);
    // Storage for the bound texture's colour, from these pixels (none: undefined).
    static void SpecifyColour(uint32_t width, uint32_t height, const void* pixels);
    // Colour storage of the back buffer's size for the texture, attached to the framebuffer.
    void AttachColour(uint32_t framebuffer, uint32_t texture);
    bool Init(std::string* error);
    uint32_t Link(
        const std::string& vertex, const std::string& fragment, std::string* error, bool alphaTest = true);
    // The GL program of an effect program for this draw: its variant without the alpha test
    // (linked on first use) when the test passes everything; the variant's index.
    uint32_t ProgramFor(Program& program, const DeviceState& s, int* variant);
    Target TargetOf(const Texture& texture) const;
    Target TargetOf(Surface& surface) const;
    // Storage for a render target on its first use, transparent black.
    void StoreTarget(uint32_t texture, const Target& target);
    void ApplyRasterState(const DeviceState& s, bool textureTarget);
    void ApplyViewport(const Viewport& v);
    void BindVertices(const DrawCall& call);
    void UseFixedFunction(const DrawCall& call, bool hasNormal, bool hasColor);
    void UseProgram(const DrawCall& call);
    void SetCommonUniforms(uint32_t program, const DrawCall& call);
    void BindSampler(int unit, uint32_t texture, const DeviceState& s);
    // Uploads the CPU copy of a texture whose copy changed since it last went up (a grey one
    // as grey and alpha) and frees the copy.
    void SendPixels(Texture& texture);
    // Copies vertices from memory into the streaming buffer; returns their offset there.
    size_t StreamVertices(const void* data, size_t bytes);
    void Blit(const Target& from, const Target& to, uint32_t filter);
    // Makes the pending copy now when it is into (or from) this texture.
    void ResolveCopyOf(uint32_t texture);
    void ResolveCopy();
    // Before the current target changes: the pending copy into it is made, or its source
    // kept.
    void BeforeTargetWrite(bool wholeClear);
    // Keeps the pending copy's pixels before the back buffer changes: a clear of all of it
    // trades the colour buffer for the spare one, anything else copies it there.
    void BeforeBackBufferWrite(bool wholeClear);
    void SizeSpare();
    void ClearTarget(const Target& target, const Viewport& rect, const ClearValues& values);
    // The clear of the opening, when it still waits.
    void FlushOpening();
    // The draw after a waiting clear: true when the kept picture stood in for both.
    bool OpenFromKept(const DrawCall& call);
    void KeepOpening();

    SDL_Window* window_;
    void* context_;
    uint32_t shaderVersion_ = 0;
    uint32_t vao_ = 0;
    uint32_t streamBuffer_ = 0;
    size_t streamUsed_ = 0;
    std::vector<uint32_t> freeBuffers_; // names of destroyed buffers, for new ones
    std::unordered_map<uint32_t, CommonLocations> commonLocations_;
    std::unordered_map<uint32_t, uint32_t> untestedPrograms_; // by the program with the test
    // The colour buffers are textures (renderbuffers cannot take the window's byte order).
    uint32_t backFramebuffer_ = 0, backColor_ = 0, backDepth_ = 0;
    uint32_t spareFramebuffer_ = 0, spareColor_ = 0;
    PendingCopy pendingCopy_;
    uint32_t openingFramebuffer_ = 0, openingColor_ = 0;
    Opening opening_;
    bool depthAtFar_ = false; // every depth of the back buffer is 1 (cleared so, not drawn since)
    ObjectVersions versions_;
    uint32_t width_ = 0, height_ = 0;
    uint32_t fixedProgram_ = 0;
    std::unique_ptr<FixedUniforms> fixed_;
    uint32_t dummyTexture_ = 0;
    std::array<uint32_t, kTextureUnits> samplers_ {};
    std::unordered_map<uint32_t, uint32_t> textureFramebuffers_;
    std::unordered_set<uint32_t> staleTextures_; // whose CPU copy is newer than GL's
    std::unordered_set<uint32_t> unstoredTextures_; // with no GL storage yet (render targets too)
    std::unordered_set<uint32_t> greyTextures_; // stored as grey and alpha
    Target current_;
    FramePacer pacer_;
    bool pacing_ = true;
    bool plain_ = false;
    GlStateCache cache_;
};

} // namespace gpu
