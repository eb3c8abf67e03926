#pragma once

#include "platform/gpu/backend.h"

#include <string>
#include <vector>

namespace gpu {

// A headless backend: keeps CPU copies (in the objects), logs every draw with the state it
// resolved to, and logs device events in order. Programs are accepted when both stages
// define main(). The logs hold everything since ClearLogs, up to a limit: a program that
// runs on this backend for long (the game headless) keeps, once a log has passed
// kLogLimit records at a present, only the frame just presented in it.
class RecordingBackend : public Backend {
public:
    static constexpr size_t kLogLimit = 4096;

    struct DrawRecord {
        PrimitiveType primitive;
        uint32_t primitiveCount;
        uint32_t vertexCount;
        bool fromMemory;
        bool indexed;
        std::array<uint32_t, static_cast<int>(RenderState::Count)> render;
        std::array<uint32_t, static_cast<int>(TextureStageState::Count)> stage;
        std::array<uint32_t, static_cast<int>(SamplerState::Count)> sampler0;
        const Texture* texture0;
        std::array<dx::Matrix, static_cast<int>(TransformType::Count)> transforms;
        bool lightEnabled;
        uint32_t fvf;
        const VertexDeclaration* declaration;
        const Program* program;
        // The values of the program's uniforms as they stood at the draw, one after another.
        std::vector<float> uniformValues;
        // The first vertex's position (from memory or stream 0).
        dx::Vec3 firstPosition;

        uint32_t Get(RenderState s) const { return render[static_cast<int>(s)]; }
        uint32_t Get(TextureStageState s) const { return stage[static_cast<int>(s)]; }
        // The values of a uniform at the draw, or null when the program has none of that name.
        const float* FindUniform(const char* name) const;
    };
    struct ClearRecord {
        Viewport rect;
        uint32_t flags;
        Color color;
        float z;
        uint32_t stencil;
    };
    struct Event {
        std::string what;
        const void* object;
    };

    bool Configure(const PresentParams& params, std::string* error) override;
    void CreateTexture(Texture& texture) override { }
    void UploadTexture(Texture& texture) override { ++uploads; }
    // Tests read every texture's CPU copy: it is never dropped.
    void FetchTexture(Texture& texture) override { }
    void UploadBuffer(Buffer& buffer) override { ++uploads; }
    bool CompileProgram(Program& program, std::string* error) override;
    void Destroy(ObjectKind kind, uint32_t backendId) override { }
    void BindRenderTarget(Surface* color, Surface* depth) override { }
    void Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil) override;
    void Draw(const DrawCall& call) override;
    void StretchRect(Surface& source, Surface& dest, Filter filter) override;
    void ReadBack(Surface& source, std::vector<uint32_t>& dest) override;
    void Present() override;
    void Note(const char* event, const void* object) override;

    void ClearLogs();

    std::vector<DrawRecord> draws;
    std::vector<ClearRecord> clears;
    std::vector<Event> events;
    std::vector<PresentParams> configurations;
    int presents = 0;
    int uploads = 0;
    int stretches = 0;
    // Makes every later back-buffer configuration (and so every reset) fail.
    bool refuseConfigure = false;

private:
    // Where each log stood at the last present: the frame since then starts there.
    size_t drawsAtPresent_ = 0;
    size_t clearsAtPresent_ = 0;
    size_t eventsAtPresent_ = 0;
};

} // namespace gpu
