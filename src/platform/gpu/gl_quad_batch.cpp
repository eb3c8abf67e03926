/*
 * Gathers four-vertex strips that share their state into one vertex buffer and draws them with a
 * single call. What may differ from quad to quad, the float uniforms, is written into each vertex
 * and read by a rebuilt program as vertex inputs. Batchable has to accept a call first, since it
 * creates the form and links the program that the later steps look up. Then JoinsBatch decides
 * between AddToBatch and a new StartBatch, and FlushBatch draws what has gathered.
 */
#include "platform/gpu/gl_backend.h"

#include <cstring>
#include <epoxy/gl.h>

// Quads drawn together (docs/graphics.md, the software rasteriser): the effects' and the
// windows' quads are strips of four vertices, each with its own buffers and transform, and
// llvmpipe's cost of a draw is mostly that of its changed state.

namespace gpu {

namespace {

constexpr int kVertexLocations = 16;

// The strip's two triangles as llvmpipe takes them from a strip, in the same vertex order.
constexpr uint32_t kStripAsList[] = { 0, 1, 2, 2, 1, 3 };

// Attribute locations a uniform takes as a vertex input.
int Slots(const Program::Uniform& u)
{
    return u.width == 16 ? 4 : 1;
}

DeclType FloatType(int floats)
{
    // Counts on Float1 to Float4 following one another in DeclType; floats must be 1 to 4.
    return static_cast<DeclType>(static_cast<int>(DeclType::Float1) + floats - 1);
}

// Streams and offsets are left out because the batch packs the elements anew. The order counts, as
// AddToBatch pairs the two lists by index.
bool SameElements(const std::vector<VertexElement>& a, const std::vector<VertexElement>& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](const VertexElement& x, const VertexElement& y) {
               return x.type == y.type && x.usage == y.usage && x.usageIndex == y.usageIndex;
           });
}

} // namespace

// Null means the program cannot be batched. A refused form stays in the map, so the search is not
// repeated on the next call.
GlBackend::BatchForm* GlBackend::BatchFormOf(Program& program)
{
    auto [it, made] = batchForms_.try_emplace(program.backendId);
    BatchForm& form = it->second;
    if (!made)
        return form.possible ? &form : nullptr;
    // Each float uniform takes the next locations in a row that the program does not read.
    const uint32_t read = VertexInputLocations(program.vertexSource());
    int next = 0;
    for (size_t i = 0; i < program.uniforms().size(); ++i) {
        const Program::Uniform& u = program.uniforms()[i];
        if (u.type == Program::UniformType::Int) {
            form.keptUniforms.push_back(static_cast<int>(i));
            continue;
        }
        // One array, or one width that is neither 1 to 4 nor 16, rules out the whole program.
        if (u.count != 1 || (u.width > 4 && u.width != 16))
            return nullptr;
        int start = -1;
        // A matrix needs four free locations in a row, other uniforms one. If the program reads 0,
        // 1 and 2, a matrix finds its run complete at 6 and starts at 6 + 1 - 4 = 3; next is then
        // 7, so the following uniform cannot overlap it.
        for (int run = 0; next < kVertexLocations && start < 0; ++next) {
            run = (read >> next) & 1 ? 0 : run + 1;
            if (run == Slots(u))
                start = next + 1 - run;
        }
        if (start < 0)
            return nullptr;
        form.inputs.push_back({ u.name, start });
        form.inputUniforms.push_back(static_cast<int>(i));
    }
    form.possible = true;
    return &form;
}

// Each form has up to two linked programs, with the alpha test and without, made on first use. A
// failed link refuses the form for both.
uint32_t GlBackend::BatchProgram(Program& program, bool testing)
{
    BatchForm* form = BatchFormOf(program);
    if (!form)
        return 0;
    uint32_t& name = form->linked[testing ? 0 : 1];
    if (!name) {
        // Only a driver that takes fewer inputs than the form needs refuses it: the quads are
        // then drawn one by one.
        std::string error;
        name = LinkSources(
            AssembleBatchForm(program.vertexSource(), program.fragmentSource(), form->inputs, testing), &error);
        if (!name) {
            form->possible = false;
            return 0;
        }
        // Looked up in the order of keptUniforms, which is also the order of batch_.kept, so
        // FlushBatch can pair them by index.
        for (int i : form->keptUniforms)
            form->keptLocations[testing ? 0 : 1].push_back(
                glGetUniformLocation(name, program.uniforms()[i].name.c_str()));
    }
    return name;
}

bool GlBackend::Batchable(const DrawCall& call, std::vector<VertexElement>* elements)
{
    const DeviceState& s = *call.state;
    if (plain_ || !s.program || call.indexed || call.userVertices || call.primitive != PrimitiveType::TriangleStrip
        || call.vertexCount != 4 || !BatchProgram(*s.program, AlphaTested(s)))
        return false;
    *elements = s.declaration ? s.declaration->elements() : FvfElements(s.fvf);
    // AddToBatch reads the vertices out of these buffers, so an element without one cannot be
    // batched.
    for (const VertexElement& e : *elements)
        if (e.stream >= kStreams || !s.streams[e.stream].buffer)
            return false;
    return true;
}

// Needs a started batch. Float uniforms and vertex buffers are not compared, as their contents are
// copied for each quad. Integer uniforms are compared with the values saved at the start, because
// the shared program object may have been given new ones since.
bool GlBackend::JoinsBatch(const DrawCall& call, const std::vector<VertexElement>& elements) const
{
    const DeviceState& a = batch_.state;
    const DeviceState& b = *call.state;
    const Viewport& v = a.viewport;
    const Viewport& w = b.viewport;
    return a.program == b.program && a.textures == b.textures && a.render == b.render && a.stage == b.stage
        && a.sampler == b.sampler && v.x == w.x && v.y == w.y && v.width == w.width && v.height == w.height
        && v.minZ == w.minZ && v.maxZ == w.maxZ && batch_.call.targetWidth == call.targetWidth
        && batch_.call.targetHeight == call.targetHeight && SameElements(batch_.elements, elements)
        && std::equal(batch_.kept.begin(), batch_.kept.end(), batchForms_.at(a.program->backendId).keptUniforms.begin(),
            [&](const std::vector<float>& values, int i) { return b.program->uniforms()[i].values == values; });
}

void GlBackend::StartBatch(const DrawCall& call, std::vector<VertexElement> elements)
{
    batch_.state = *call.state;
    batch_.call = call;
    // The copied call still points at the caller's state, which may change before the flush.
    batch_.call.state = &batch_.state;
    uint32_t offset = 0;
    for (VertexElement& e : elements) {
        e.stream = 0;
        e.offset = static_cast<uint16_t>(offset);
        offset += DeclTypeSize(e.type);
    }
    // Uniform values follow the packed elements. A three-float position and a two-float texture
    // coordinate lie at 0 and 12, so the uniforms begin at 20, and one matrix makes the stride 84.
    batch_.uniformsAt = offset;
    const Program& program = *call.state->program;
    const BatchForm& form = batchForms_.at(program.backendId);
    for (int i : form.inputUniforms)
        offset += program.uniforms()[i].width * sizeof(float);
    batch_.kept.clear();
    for (int i : form.keptUniforms)
        batch_.kept.push_back(program.uniforms()[i].values);
    batch_.elements = std::move(elements);
    batch_.stride = offset;
    batch_.vertices.clear();
    batch_.quads = 0;
    // The layout must be complete by now, since AddToBatch works from the stride, the elements and
    // uniformsAt.
    AddToBatch(call);
}

void GlBackend::AddToBatch(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    const std::vector<VertexElement> source = s.declaration ? s.declaration->elements() : FvfElements(s.fvf);
    const BatchForm& form = batchForms_.at(s.program->backendId);
    size_t at = batch_.vertices.size();
    batch_.vertices.resize(at + std::size(kStripAsList) * batch_.stride);
    for (uint32_t index : kStripAsList) {
        uint8_t* out = batch_.vertices.data() + at;
        for (size_t i = 0; i < source.size(); ++i) {
            const VertexElement& e = source[i];
            const StreamBinding& b = s.streams[e.stream];
            // With stride 20, start vertex 4, corner 3 and element offset 12, and no binding
            // offset, this is 20 * 7 + 12 = 152.
            const size_t from = size_t(b.offset) + size_t(b.stride) * (call.startVertex + index) + e.offset;
            std::memcpy(out + batch_.elements[i].offset, b.buffer->bytes().data() + from, DeclTypeSize(e.type));
        }
        // All six vertices get the same values, so a uniform stays constant over its quad. The
        // order has to match the one FlushBatch walks.
        size_t offset = batch_.uniformsAt;
        for (int i : form.inputUniforms) {
            const Program::Uniform& u = s.program->uniforms()[i];
            std::memcpy(out + offset, u.values.data(), u.width * sizeof(float));
            offset += u.width * sizeof(float);
        }
        at += batch_.stride;
    }
    ++batch_.quads;
}

void GlBackend::FlushBatch()
{
    if (!batch_.quads)
        return;
    const DeviceState& s = batch_.state;
    Program& program = *s.program;
    const bool testing = AlphaTested(s);
    const uint32_t name = BatchProgram(program, testing);
    const BatchForm& form = batchForms_.at(program.backendId);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    ApplyViewport(s.viewport);
    ApplyRasterState(s, current_.texture);
    const size_t at = StreamVertices(batch_.vertices.data(), batch_.vertices.size());
    const auto pointer = [&](uint32_t offset) { return reinterpret_cast<const void*>(uintptr_t(at + offset)); };
    const uint32_t read = VertexInputLocations(program.vertexSource());
    uint32_t enabled = 0;
    for (const VertexElement& e : batch_.elements) {
        int location = AttributeLocation(e.usage, e.usageIndex);
        if (location >= 0 && ((read >> location) & 1))
            enabled |= Attribute(location, e.type, batch_.stride, pointer(e.offset));
    }
    uint32_t offset = batch_.uniformsAt;
    for (size_t i = 0; i < form.inputs.size(); ++i) {
        const Program::Uniform& u = program.uniforms()[form.inputUniforms[i]];
        const int columns = u.width == 16 ? 4 : 1;
        const int floats = u.width == 16 ? 4 : u.width;
        // A matrix goes in as four columns of four floats, 16 bytes apart, at neighbouring
        // locations.
        for (int c = 0; c < columns; ++c)
            enabled |= Attribute(form.inputs[i].location + c, FloatType(floats), batch_.stride,
                pointer(offset + c * floats * sizeof(float)));
        offset += u.width * sizeof(float);
    }
    cache_.AttribArrays(enabled);
    // Without a colour array the shader reads the constant attribute, which must be white to leave
    // colours unchanged.
    if (!(enabled & (1u << AttributeLocation(DeclUsage::Color, 0))))
        glVertexAttrib4f(AttributeLocation(DeclUsage::Color, 0), 1, 1, 1, 1);
    cache_.UseProgram(name);
    SetCommonUniforms(name, batch_.call);
    const std::vector<int32_t>& locations = form.keptLocations[testing ? 0 : 1];
    // Taken from the saved values, not from the program, whose own may have moved on since the
    // batch began.
    for (size_t i = 0; i < locations.size(); ++i)
        UploadInts(locations[i], batch_.kept[i]);
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        Texture* t = s.textures[unit];
        // Unit 0 gets the dummy texture when empty; the other empty units are left as they are.
        if (t || unit == 0)
            BindSampler(unit, t ? t->backendId : dummyTexture_, s);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.quads * std::size(kStripAsList)));
    batch_.quads = 0;
}

} // namespace gpu
