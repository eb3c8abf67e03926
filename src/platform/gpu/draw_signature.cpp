/*
 * Flattens a draw into a byte string that can be compared with that of another draw. Plain state
 * goes in by value, while textures, buffers and programs go in as the version numbers kept by
 * ObjectVersions, so their contents need not be read. Vertices passed from memory have no version
 * and are copied in whole.
 */
#include "platform/gpu/draw_signature.h"

#include <type_traits>

namespace gpu {

uint64_t ObjectVersions::Of(ObjectKind kind, uint32_t id) const
{
    auto found = versions_.find(Key(kind, id));
    return found == versions_.end() ? 0 : found->second;
}

namespace {

// Clears the vector it is given and then appends to it, so a vector used again keeps its capacity.
class Bytes {
public:
    explicit Bytes(std::vector<uint8_t>* out)
        : out_(out)
    {
        out_->clear();
    }
    template <typename T> void Add(const T& value)
    {
        // Rejects types with padding, whose stray bytes could make equal values look different.
        // Floats fail this test too, hence the overload below, which compares them by bits: 0.0
        // and -0.0 count as different.
        static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
        Add(&value, sizeof value);
    }
    void Add(float value) { Add(&value, sizeof value); }
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out_->insert(out_->end(), bytes, bytes + size);
    }

private:
    std::vector<uint8_t>* out_;
};

} // namespace

bool SignDraw(const DrawCall& call, const ObjectVersions& versions, std::vector<uint8_t>* out)
{
    const DeviceState& s = *call.state;
    // These refusals come before Bytes is constructed, so on false the output vector keeps its
    // earlier contents.
    if ((s.Get(RenderState::ZEnable) && s.Get(RenderState::ZWriteEnable))
        || s.Get(RenderState::StencilEnable))
        return false;
    for (const Texture* t : s.textures)
        if (t && t->isRenderTarget())
            return false;
    Bytes b(out);
    b.Add(s.render);
    b.Add(s.stage);
    b.Add(s.sampler);
    for (const Texture* t : s.textures)
        b.Add(t ? versions.Of(ObjectKind::Texture, t->backendId) : 0);
    b.Add(s.transforms.data(), sizeof s.transforms);
    b.Add(&s.light, sizeof s.light);
    b.Add(s.lightEnabled);
    b.Add(&s.material, sizeof s.material);
    b.Add(s.viewport.x);
    b.Add(s.viewport.y);
    b.Add(s.viewport.width);
    b.Add(s.viewport.height);
    b.Add(s.viewport.minZ);
    b.Add(s.viewport.maxZ);
    b.Add(s.fvf);
    if (s.declaration)
        for (const VertexElement& e : s.declaration->elements()) {
            b.Add(e.stream);
            b.Add(e.offset);
            b.Add(e.type);
            b.Add(e.usage);
            b.Add(e.usageIndex);
        }
    for (const StreamBinding& stream : s.streams) {
        b.Add(stream.buffer ? versions.Of(ObjectKind::Buffer, stream.buffer->backendId) : 0);
        b.Add(stream.offset);
        b.Add(stream.stride);
    }
    b.Add(call.indexed && s.indices ? versions.Of(ObjectKind::Buffer, s.indices->backendId) : 0);
    b.Add(s.program ? versions.Of(ObjectKind::Program, s.program->backendId) : 0);
    // Uniform values change without a new program version, so they are added themselves.
    if (s.program)
        for (const Program::Uniform& u : s.program->uniforms())
            b.Add(u.values.data(), u.values.size() * sizeof(float));
    b.Add(call.primitive);
    b.Add(call.primitiveCount);
    b.Add(call.vertexCount);
    b.Add(call.startVertex);
    b.Add(call.indexed);
    b.Add(call.baseVertex);
    b.Add(call.startIndex);
    b.Add(call.userStride);
    // With a stride of 24 and 4 vertices this adds 96 bytes.
    if (call.userVertices)
        b.Add(call.userVertices, size_t(call.userStride) * call.vertexCount);
    b.Add(call.targetWidth);
    b.Add(call.targetHeight);
    return true;
}

} // namespace gpu
