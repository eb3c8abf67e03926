/*
 * Takes the place of a GPU by writing down what it is asked to do. Configure, Clear, Draw and Note
 * append to public logs, while StretchRect and ReadBack work on the textures' CPU copies. Draw
 * copies the state values, so later state changes leave a record as it was. Present trims long
 * logs by marks that must stay in step with the logs they index.
 */
#include "platform/gpu/recording_backend.h"

#include "platform/gpu/resources.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gpu {
namespace {

// Past the limit, the records before the frame just presented go.
template <class Log> void KeepLastFrame(Log& log, size_t& atPresent)
{
    // With 5000 records and a mark of 4900, the first 4900 go, the newest 100 stay and the mark
    // becomes 100. The logs are public and may have been shortened from outside, hence the min.
    if (log.size() > RecordingBackend::kLogLimit)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(std::min(atPresent, log.size())));
    atPresent = log.size();
}

} // namespace

const float* RecordingBackend::DrawRecord::FindUniform(const char* name) const
{
    if (!program)
        return nullptr;
    // Draw stored the values end to end in declaration order, so a uniform that follows ones of 4
    // and 16 floats starts at index 20.
    size_t at = 0;
    for (const auto& u : program->uniforms()) {
        if (u.name == name)
            return uniformValues.data() + at;
        at += u.values.size();
    }
    return nullptr;
}

bool RecordingBackend::Configure(const PresentParams& params, std::string* error)
{
    if (refuseConfigure) {
        if (error)
            *error = "refused";
        return false;
    }
    configurations.push_back(params);
    return true;
}

bool RecordingBackend::CompileProgram(Program& program, std::string* error)
{
    auto hasMain = [](const std::string& s) { return s.find("main") != std::string::npos; };
    // Only the text is searched and nothing is compiled, so "main" anywhere in a stage is enough.
    if (hasMain(program.vertexSource()) && hasMain(program.fragmentSource()))
        return true;
    if (error)
        *error = "a program stage has no main()";
    return false;
}

void RecordingBackend::Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil)
{
    clears.push_back({ rect, flags, color, z, stencil });
}

void RecordingBackend::Draw(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    DrawRecord r;
    r.primitive = call.primitive;
    r.primitiveCount = call.primitiveCount;
    r.vertexCount = call.vertexCount;
    r.fromMemory = call.userVertices != nullptr;
    r.indexed = call.indexed;
    r.render = s.render;
    r.stage = s.stage;
    r.sampler0 = s.sampler[0];
    r.texture0 = s.textures[0];
    r.transforms = s.transforms;
    r.lightEnabled = s.lightEnabled;
    r.fvf = s.fvf;
    r.declaration = s.declaration;
    r.program = s.program;
    if (s.program) {
        size_t n = 0;
        for (const auto& u : s.program->uniforms())
            n += u.values.size();
        r.uniformValues.reserve(n);
        for (const auto& u : s.program->uniforms())
            r.uniformValues.insert(r.uniformValues.end(), u.values.begin(), u.values.end());
    }
    r.firstPosition = {};
    if (call.userVertices) {
        std::memcpy(&r.firstPosition, static_cast<const uint8_t*>(call.userVertices), sizeof(dx::Vec3));
    } else if (const StreamBinding& b = s.streams[0]; b.buffer) {
        // Takes the position to be at the start of the vertex. Offset 32, stride 24 and start
        // vertex 2 give byte 80; if the read would pass the buffer's end, the position stays zero.
        size_t at = b.offset + size_t(b.stride) * call.startVertex;
        if (at + sizeof(dx::Vec3) <= b.buffer->size())
            std::memcpy(&r.firstPosition, b.buffer->bytes().data() + at, sizeof(dx::Vec3));
    }
    draws.push_back(std::move(r));
}

void RecordingBackend::StretchRect(Surface& source, Surface& dest, Filter filter)
{
    ++stretches;
    Note("StretchRect", &dest);
    // Point-sampled copy between CPU copies, for texture sources; the back buffer has none.
    Texture* from = source.container();
    Texture* to = dest.container();
    if (!from || !to)
        return;
    auto& dst = to->pixelStore();
    // Integer division rounds down to the source pixel: going from 256 rows to 128, row 3 reads
    // row 6.
    for (uint32_t y = 0; y < to->height(); ++y)
        for (uint32_t x = 0; x < to->width(); ++x)
            dst[size_t(y) * to->width() + x]
                = from->pixels()[size_t(y * from->height() / to->height()) * from->width()
                    + x * from->width() / to->width()];
}

void RecordingBackend::ReadBack(Surface& source, std::vector<uint32_t>& dest)
{
    // A texture replaces the vector, size included. Otherwise the caller's size stands and its
    // elements turn opaque black.
    if (Texture* t = source.container())
        dest = t->pixels();
    else
        std::fill(dest.begin(), dest.end(), 0xFF000000u);
}

void RecordingBackend::Present()
{
    ++presents;
    KeepLastFrame(draws, drawsAtPresent_);
    KeepLastFrame(clears, clearsAtPresent_);
    KeepLastFrame(events, eventsAtPresent_);
}

void RecordingBackend::Note(const char* event, const void* object)
{
    events.push_back({ event, object });
}

void RecordingBackend::ClearLogs()
{
    draws.clear();
    clears.clear();
    events.clear();
    // The marks go back with the logs; a stale one would make a later trim cut into the current
    // frame.
    drawsAtPresent_ = clearsAtPresent_ = eventsAtPresent_ = 0;
    presents = 0;
    uploads = 0;
    stretches = 0;
}

} // namespace gpu
