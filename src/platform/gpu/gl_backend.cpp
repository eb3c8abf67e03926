/*
 * Carries out the device's work in OpenGL 3.3 core, drawing into a framebuffer of its own that
 * Present copies onto the window. Much of the work is put off: plain textures are marked stale and
 * sent by a draw that has them bound, render targets get storage at first use, and a whole clear
 * of the back buffer or a copy out of it may wait. Methods that read or replace pixels therefore
 * settle what is waiting before they go on. Helpers that bind another framebuffer put back the one
 * in current_ when they finish.
 */
#include "platform/gpu/gl_backend.h"

#include "platform/gpu/gl_programs.h"
#include "platform/gpu/resources.h"
#include "platform/os/int_cast.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <string>

namespace gpu {

// The fixed-function program's uniforms, with the values last uploaded.
struct GlBackend::FixedUniforms {
    // The order must match kNames, because Init looks up location[i] by kNames[i]. A new uniform
    // goes at the same place in both lists, before kCount, which sizes the arrays.
    enum Name {
        kWorld,
        kView,
        kProjection,
        kLighting,
        kHasNormal,
        kHasColor,
        kColorVertex,
        kAmbient,
        kMaterialDiffuse,
        kMaterialAmbient,
        kMaterialEmissive,
        kLightOn,
        kLightDirection,
        kLightDiffuse,
        kLightAmbient,
        kTexture,
        kHasTexture,
        kColorOp,
        kColorArg1,
        kColorArg2,
        kAlphaOp,
        kAlphaArg1,
        kAlphaArg2,
        kCount
    };
    static constexpr const char* kNames[kCount] = { "ff_world", "ff_view", "ff_projection", "ff_lighting",
        "ff_hasNormal", "ff_hasColor", "ff_colorVertex", "ff_ambient", "ff_materialDiffuse",
        "ff_materialAmbient", "ff_materialEmissive", "ff_lightOn", "ff_lightDirection", "ff_lightDiffuse",
        "ff_lightAmbient", "ff_texture", "ff_hasTexture", "ff_colorOp", "ff_colorArg1", "ff_colorArg2",
        "ff_alphaOp", "ff_alphaArg1", "ff_alphaArg2" };
    GLint location[kCount];
    float last[kCount][16];
    // Separates a value already uploaded from one not yet sent, so the first upload goes through
    // even if it equals what last happens to hold, such as all zeros.
    bool known[kCount] = {};

    // True when the value differs from the last upload (and remembers it).
    bool Changed(Name n, const float* v, int floats)
    {
        // Compares bits, not numbers: at worst a change from 0.0 to -0.0 costs one needless
        // upload.
        if (known[n] && std::memcmp(last[n], v, floats * sizeof(float)) == 0)
            return false;
        std::memcpy(last[n], v, floats * sizeof(float));
        known[n] = true;
        return true;
    }
    // Like the other setters here, this writes to the program in use, so fixedProgram_ must be
    // current. The matrix goes up in its memory order, without transposing.
    void Matrix(Name n, const dx::Matrix& m)
    {
        if (Changed(n, m.data(), 16))
            glUniformMatrix4fv(location[n], 1, GL_FALSE, m.data());
    }
    void Vec4(Name n, const float* v)
    {
        if (Changed(n, v, 4))
            glUniform4fv(location[n], 1, v);
    }
    void Vec3(Name n, const float* v)
    {
        if (Changed(n, v, 3))
            glUniform3fv(location[n], 1, v);
    }
    void Int(Name n, int i)
    {
        // Kept as a float so that integers share the same store; the flags, operations and
        // argument codes passed here are small enough to be exact.
        float f = static_cast<float>(i);
        if (Changed(n, &f, 1))
            glUniform1i(location[n], i);
    }
};

namespace {

// The table is indexed by the compare value itself, so 4 gives GL_LEQUAL. Value 0 and values above
// 8 let everything pass.
GLenum GlCompare(uint32_t c)
{
    static const GLenum map[] = { GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
        GL_GEQUAL, GL_ALWAYS };
    return c < 9 ? map[c] : GL_ALWAYS;
}

// Indexed by the blend value: 5 gives GL_SRC_ALPHA and 6 its complement. Value 0 and values above
// 10 become GL_ONE.
GLenum GlBlend(uint32_t b)
{
    static const GLenum map[] = { GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR };
    return b < 11 ? map[b] : GL_ONE;
}

// GL_INCR and GL_DECR stop at the ends of the stencil range instead of wrapping round. Values
// outside 1 to 5 keep the stencil as it is.
GLenum GlStencilOp(uint32_t op)
{
    static const GLenum map[] = { GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR };
    return op < 6 ? map[op] : GL_KEEP;
}

GLenum GlPrimitive(PrimitiveType t)
{
    switch (t) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The packed colour is 0xAARRGGBB and the output order is red, green, blue, alpha: 0x80FF0000
// gives 1, 0, 0 and 128 / 255, about 0.502.
void ColorToFloats(Color c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Returns a shader that the caller must delete, or 0 once the failed one has been deleted. The
// error pointer may be null; the log is cut to fit 2048 bytes.
GLuint Compile(GLenum stage, const std::string& source, std::string* error)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error)
            *error = std::string(stage == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Points an attribute at its data; returns its bit for the enabled set.
uint32_t Attribute(int location, DeclType type, GLsizei stride, const void* pointer)
{
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so the caller binds the right one first. The pointer is then a byte offset into that buffer.
    switch (type) {
    case DeclType::Float1:
    case DeclType::Float2:
    case DeclType::Float3:
    case DeclType::Float4:
        // Relies on Float1 to Float4 having the values 0 to 3, so that Float3 gives 1 + 2 = 3
        // components.
        glVertexAttribPointer(location, 1 + static_cast<int>(type), GL_FLOAT, GL_FALSE, stride, pointer);
        break;
    case DeclType::Color:
        // GL_BGRA in place of a component count makes GL swap red and blue, which fits a
        // 0xAARRGGBB value stored in little-endian memory. GL allows it only with normalised data,
        // here bytes scaled to 0..1.
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
        break;
    case DeclType::UByte4:
        // Not normalised: a byte of 3 reaches the program as 3.0.
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
        break;
    }
    return 1u << location;
}

constexpr int kAttributeCount = 11;
// Draws from memory go one after another into this much buffer before it is renewed.
constexpr size_t kStreamBytes = 256u << 10;
// At most this many names of destroyed buffers are kept for new ones.
constexpr size_t kFreeBufferNames = 256;

} // namespace

// Works on the texture bound to the active unit, so callers bind it first. With the maximum level
// at 0 the texture is complete without a chain of smaller levels.
void GlBackend::SpecifyColour(uint32_t width, uint32_t height, const void* pixels)
{
    // An unsized RGBA of BGRA bytes is the rasteriser's own B8G8R8A8 layout, which the window
    // has too: uploads, copies between targets and the copy onto the window are plain copies
    // of memory (a sized RGBA8 is kept in another order and converted pixel by pixel).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // This format and type read each pixel as one 32-bit 0xAARRGGBB value. Null pixels only
    // reserve the storage and leave its contents undefined, which is why StoreTarget clears
    // straight afterwards.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

std::unique_ptr<GlBackend> GlBackend::Create(SDL_Window* window, std::string* error)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // SDL reads the attributes above while making the context, so they have to be set before this
    // call. The new context is also made current, which Init depends on.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // The backend owns the context from here on, so if Init fails its destructor deletes the
    // context.
    std::unique_ptr<GlBackend> backend(new GlBackend(window, context));
    if (!backend->Init(error))
        return nullptr;
    return backend;
}

GlBackend::GlBackend(SDL_Window* window, void* context)
    : window_(window)
    , context_(context)
{
}

GlBackend::~GlBackend()
{
    // The deletions below act on the current context, which may by now be another one.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Only render targets have an entry here; Destroy removes the entry together with its texture.
    for (auto& [texture, framebuffer] : textureFramebuffers_)
        glDeleteFramebuffers(1, &framebuffer);
    glDeleteSamplers(kTextureUnits, samplers_.data());
    glDeleteTextures(1, &dummyTexture_);
    glDeleteProgram(fixedProgram_);
    glDeleteFramebuffers(1, &backFramebuffer_);
    glDeleteFramebuffers(1, &spareFramebuffer_);
    glDeleteFramebuffers(1, &openingFramebuffer_);
    const uint32_t colours[] = { backColor_, spareColor_, openingColor_ };
    glDeleteTextures(3, colours);
    glDeleteRenderbuffers(1, &backDepth_);
    glDeleteBuffers(1, &streamBuffer_);
    glDeleteBuffers(GLsizei(freeBuffers_.size()), freeBuffers_.data());
    glDeleteVertexArrays(1, &vao_);
    // Comes last because the calls above still need the context.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool GlBackend::Init(std::string* error)
{
    // epoxy reports the version as ten times the major number plus the minor one, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed";
        return false;
    }
    // Vsync where the display offers it; the pacer covers the rest.
    SDL_GL_SetSwapInterval(1);
    // A core context cannot draw without a vertex array object. This single one stays bound and
    // also holds the index buffer binding.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    glGenSamplers(kTextureUnits, samplers_.data());
    // A sampler object overrides the filter and wrap settings of whatever texture is bound to its
    // unit. These bindings are made once, and BindSampler then changes only the samplers'
    // parameters.
    for (int unit = 0; unit < kTextureUnits; ++unit)
        glBindSampler(unit, samplers_[unit]);
    // A single transparent texel, bound in place of a missing texture.
    const uint32_t transparent = 0;
    glGenTextures(1, &dummyTexture_);
    glBindTexture(GL_TEXTURE_2D, dummyTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &transparent);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Lets vertex programs set the point size through gl_PointSize.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // A sprite's texture starts at its top-left as it stands in the target (row 0 first).
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Clockwise as seen is the front face: the mirrored rows turn the winding.
    cache_.FrontFace(GL_CCW);
    std::string linkError;
    fixedProgram_ = Link(kFixedFunctionVertex, kFixedFunctionFragment, &linkError);
    // Without the built-in programs the device cannot run pixel programs at all.
    shaderVersion_ = fixedProgram_ ? PixelShaderVersion(3, 0) : PixelShaderVersion(1, 1);
    // A failure here still counts as a successful start: the device comes up reporting version
    // 1.1, and Draw skips draws that have no program of their own.
    if (!fixedProgram_) {
        std::fprintf(stderr, "graphics: built-in program failed: %s\n", linkError.c_str());
        return true;
    }
    fixed_ = std::make_unique<FixedUniforms>();
    // Locations do not change after linking, so one lookup is enough. A uniform that the linker
    // dropped gets -1, and GL ignores uploads to that location.
    for (int i = 0; i < FixedUniforms::kCount; ++i)
        fixed_->location[i] = glGetUniformLocation(fixedProgram_, FixedUniforms::kNames[i]);
    return true;
}

// Returns a linked program, or 0 with the reason in error. Each failing path deletes what was made
// before it, so the caller has nothing to clean up.
uint32_t GlBackend::Link(
    const std::string& vertex, const std::string& fragment, std::string* error, bool alphaTest)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, AssembleVertexSource(vertex), error);
    if (!vs)
        return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, AssembleFragmentSource(fragment, alphaTest), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them: GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error)
            *error = std::string("link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The first call makes the back buffer's objects; later calls keep the names and replace the
// storage at the new size.
bool GlBackend::Configure(const PresentParams& params, std::string* error)
{
    // Full screen is the window layer's: the device only sizes its back buffer.
    FlushOpening();
    // The waiting clear has been settled above, so what remains of its record refers to the old
    // back buffer and is dropped.
    opening_ = {};
    // The depth storage made below has undefined contents, so nothing may be assumed about it
    // until a clear.
    depthAtFar_ = false;
    // A copy still waiting takes its pixels from the back buffer, so it has to run before that
    // storage is replaced.
    ResolveCopy();
    if (!backFramebuffer_) {
        glGenFramebuffers(1, &backFramebuffer_);
        glGenTextures(1, &backColor_);
        glGenRenderbuffers(1, &backDepth_);
    }
    width_ = params.backBufferWidth;
    height_ = params.backBufferHeight;
    AttachColour(backFramebuffer_, backColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the back buffer cannot be made at that size";
        return false;
    }
    SizeSpare();
    // The back buffer has no alpha of its own: it reads as opaque.
    cache_.ColorMask(true);
    // Draws into the back buffer leave its alpha alone, so this clear has to put the 1 there.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A newly configured device draws into its back buffer; the last field tells a texture target
    // from the back buffer.
    current_ = { backFramebuffer_, width_, height_, false };
    return true;
}

void GlBackend::CreateTexture(Texture& texture)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.backendId = name;
    // A texture gets its storage with its first upload, for one the game fills (a glyph atlas
    // may not be drawn for a long while), or with its first use, for a render target (the
    // capture may never be read): until then it takes none of the rasteriser's memory. GL alone
    // holds a render target's pixels.
    unstoredTextures_.insert(name);
    // GL may hand out a name again after a deletion; a new version keeps the new texture from
    // being taken for the old one.
    versions_.Renew(ObjectKind::Texture, name);
    if (!texture.isRenderTarget()) {
        // Marked stale from the start, so that the first draw with this texture bound sends its
        // pixels even if no upload was announced.
        staleTextures_.insert(name);
        return;
    }
    texture.DropPixels();
    cache_.BindTexture(0, name); // makes the texture object for the framebuffer
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The attached texture has no storage yet, which leaves the framebuffer incomplete.
    // StoreTarget must therefore run before it is drawn into or read.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    textureFramebuffers_[name] = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

// Gives a render target its storage on first use. Callers may call it freely before each use,
// because erase finds the name once and later calls return at once.
void GlBackend::StoreTarget(uint32_t texture, const Target& target)
{
    if (!unstoredTextures_.erase(texture))
        return;
    cache_.BindTexture(0, texture);
    SpecifyColour(target.width, target.height, nullptr);
    // New storage holds undefined pixels, so it starts as transparent black. This clear does not
    // depend on which target is current, and it binds the current one again at the end.
    ClearTarget(target, { 0, 0, target.width, target.height }, { kClearTarget, 0, 0.0f, 0 });
}

// Sends nothing yet: the set holds the name once however many uploads come before the next draw.
// The version is renewed now, so a draw signature made from here on already differs.
void GlBackend::UploadTexture(Texture& texture)
{
    staleTextures_.insert(texture.backendId);
    versions_.Renew(ObjectKind::Texture, texture.backendId);
}

// Gives the buffer a name on its first upload, taking one kept by Destroy if there is one. Each
// upload replaces the whole storage, so draws already issued still read the old contents.
void GlBackend::UploadBuffer(Buffer& buffer)
{
    if (!buffer.backendId) {
        GLuint name = 0;
        if (freeBuffers_.empty()) {
            glGenBuffers(1, &name);
        } else {
            name = freeBuffers_.back();
            freeBuffers_.pop_back();
        }
        buffer.backendId = name;
    }
    // Index buffers are filled through this binding point as well. GL buffers are not tied to one
    // use, and binding to GL_ELEMENT_ARRAY_BUFFER would alter the vertex array object.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.backendId);
    glBufferData(GL_ARRAY_BUFFER, buffer.size(), buffer.bytes().data(), GL_STATIC_DRAW);
    versions_.Renew(ObjectKind::Buffer, buffer.backendId);
}

// A failed link leaves the program with a backend name of 0.
bool GlBackend::CompileProgram(Program& program, std::string* error)
{
    GLuint name = Link(program.vertexSource(), program.fragmentSource(), error);
    program.backendId = name;
    versions_.Renew(ObjectKind::Program, name);
    return name != 0;
}

void GlBackend::Destroy(ObjectKind kind, uint32_t id)
{
    // The name may be used again, so its version must not outlive the object.
    versions_.Forget(kind, id);
    switch (kind) {
    case ObjectKind::Texture:
        // A deleted name may come back for a new texture: forget the bindings.
        cache_.Invalidate();
        staleTextures_.erase(id);
        unstoredTextures_.erase(id);
        greyTextures_.erase(id);
        // A copy waiting to go into this texture has lost its destination and is dropped.
        if (pendingCopy_.texture == id)
            pendingCopy_ = {};
        if (auto it = textureFramebuffers_.find(id); it != textureFramebuffers_.end()) {
            glDeleteFramebuffers(1, &it->second);
            textureFramebuffers_.erase(it);
        }
        glDeleteTextures(1, &id);
        break;
    case ObjectKind::Buffer:
        // A new name would wait for the driver's thread to catch up (glGenBuffers returns it):
        // the name is kept, without storage, for the next buffer.
        if (freeBuffers_.size() < kFreeBufferNames) {
            // An upload of zero bytes releases the buffer's memory while its name stays valid.
            glBindBuffer(GL_ARRAY_BUFFER, id);
            glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
            freeBuffers_.push_back(id);
        } else {
            glDeleteBuffers(1, &id);
        }
        break;
    case ObjectKind::Program:
        // Uniform locations are stored by program name, and a later program given the same name
        // could have others.
        commonLocations_.erase(id);
        // The variant without the alpha test was linked by ProgramFor, not by the program object,
        // so it has to be removed here.
        if (auto it = untestedPrograms_.find(id); it != untestedPrograms_.end()) {
            commonLocations_.erase(it->second);
            glDeleteProgram(it->second);
            untestedPrograms_.erase(it);
        }
        glDeleteProgram(id);
        break;
    default:
        break;
    }
}

// A framebuffer of 0 marks a texture that cannot be drawn into. StretchRect and ReadBack test for
// it, since to GL the name 0 would mean the window.
GlBackend::Target GlBackend::TargetOf(const Texture& texture) const
{
    auto it = textureFramebuffers_.find(texture.backendId);
    return { it == textureFramebuffers_.end() ? 0u : it->second, texture.width(), texture.height(), true };
}

GlBackend::Target GlBackend::TargetOf(Surface& surface) const
{
    // A surface that belongs to no texture stands for the back buffer.
    if (Texture* t = surface.container())
        return TargetOf(*t);
    return { backFramebuffer_, width_, height_, false };
}

void GlBackend::BindRenderTarget(Surface* color, Surface* depth)
{
    // Without a colour surface the current target stays. The depth surface is not consulted: the
    // back buffer's framebuffer has its own depth and stencil attachment, and those of textures
    // have colour only.
    if (!color)
        return;
    current_ = TargetOf(*color);
    if (Texture* t = color->container())
        StoreTarget(t->backendId, current_);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

void GlBackend::ApplyViewport(const Viewport& v)
{
    // Rows count from the top, as they do in the target's memory.
    cache_.Viewport(v.x, v.y, v.width, v.height);
    cache_.DepthRange(v.minZ, v.maxZ);
}

// Clears the viewport's rectangle of the current target, or only notes the clear when it covers
// the whole back buffer. An earlier clear that is still waiting is settled first, to keep the
// order of the calls.
void GlBackend::Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil)
{
    FlushOpening();
    // For a 1280 by 720 target, a viewport of 0, 0, 1280, 720 is whole, while 0, 0, 640, 720 is
    // not.
    bool whole = rect.x == 0 && rect.y == 0 && rect.width == current_.width && rect.height == current_.height;
    if (flags & kClearTarget)
        BeforeTargetWrite(whole);
    const ClearValues values { flags, color, z, stencil };
    // Only a whole clear of the back buffer that includes colour may wait, and not while plain_ is
    // set. Draw, Present and the other calls that touch pixels settle it later.
    if (whole && !current_.texture && (flags & kClearTarget) && !plain_) {
        opening_.clearWaiting = true;
        opening_.clear = values;
        return;
    }
    ClearTarget(current_, rect, values);
}

// Clears a target that need not be the current one: it binds the given framebuffer and goes back
// to current_ at the end.
void GlBackend::ClearTarget(const Target& target, const Viewport& rect, const ClearValues& values)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // A clear covers the viewport only; a whole-target clear needs no scissor (and takes the
    // rasteriser's fast path).
    bool whole = rect.x == 0 && rect.y == 0 && rect.width == target.width && rect.height == target.height;
    cache_.Enable(GL_SCISSOR_TEST, !whole);
    if (!whole)
        glScissor(rect.x, rect.y, rect.width, rect.height);
    // A clear ignores the write masks.
    cache_.ColorMask(true);
    cache_.DepthMask(true);
    cache_.StencilMask(0xFF);
    GLbitfield bits = 0;
    if (values.flags & kClearTarget) {
        float c[4];
        ColorToFloats(values.color, c);
        // Texture targets take the colour's alpha; the back buffer gets 1 whatever the colour
        // says.
        glClearColor(c[0], c[1], c[2], target.texture ? c[3] : 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (values.flags & kClearZBuffer) {
        glClearDepth(values.z);
        bits |= GL_DEPTH_BUFFER_BIT;
        // Tracks the back buffer's depth only. A partial clear to 1.0 keeps the flag if it was
        // already set, because the rest is then at the far plane too; a clear to 0.5 drops it.
        if (!target.texture)
            depthAtFar_ = values.z >= 1.0f && (whole || depthAtFar_);
    }
    if (values.flags & kClearStencil) {
        // The stencil buffer has 8 bits, so higher bits are cut off here and in ApplyRasterState.
        glClearStencil(static_cast<GLint>(values.stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    // The scissor would also cut off later draws and blits, so it does not stay on.
    cache_.Enable(GL_SCISSOR_TEST, false);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

// Translates the render states into GL state before each draw. The order matters for depthAtFar_:
// the test is chosen from what earlier draws left, and only then is this draw's own writing
// recorded.
void GlBackend::ApplyRasterState(const DeviceState& s, bool textureTarget)
{
    const bool depth = s.Get(RenderState::ZEnable) != 0;
    const bool writes = s.Get(RenderState::ZWriteEnable) != 0;
    const uint32_t func = s.Get(RenderState::ZFunc);
    // A test that only reads a depth buffer still all at the far plane passes every fragment
    // (depths are clamped to 0..1): it is left out, and the rasteriser reads no depth. A
    // texture target has no depth buffer, so its test passes everything anyway.
    const bool passesAll
        = !writes && !plain_ && (func == kCmpAlways || (func == kCmpLessEqual && depthAtFar_));
    // GL writes no depth while the test is off, so the test can be left out only for draws that do
    // not write, which passesAll makes sure of.
    cache_.Enable(GL_DEPTH_TEST, depth && !passesAll);
    if (depth)
        cache_.DepthFunc(GlCompare(func));
    cache_.DepthMask(writes);
    // From here on the depth buffer may hold nearer values, until a clear to the far plane sets
    // the flag again.
    if (depth && writes && !textureTarget)
        depthAtFar_ = false;
    bool blend = s.Get(RenderState::AlphaBlendEnable) != 0;
    cache_.Enable(GL_BLEND, blend);
    if (blend)
        cache_.BlendFunc(GlBlend(s.Get(RenderState::SrcBlend)), GlBlend(s.Get(RenderState::DestBlend)));
    bool stencil = s.Get(RenderState::StencilEnable) != 0;
    cache_.Enable(GL_STENCIL_TEST, stencil);
    if (stencil) {
        cache_.StencilFunc(GlCompare(s.Get(RenderState::StencilFunc)),
            static_cast<GLint>(s.Get(RenderState::StencilRef) & 0xFF),
            s.Get(RenderState::StencilMask) & 0xFF);
        cache_.StencilOp(GlStencilOp(s.Get(RenderState::StencilFail)),
            GlStencilOp(s.Get(RenderState::StencilZFail)), GlStencilOp(s.Get(RenderState::StencilPass)));
        cache_.StencilMask(s.Get(RenderState::StencilWriteMask) & 0xFF);
    }
    uint32_t cull = s.Get(RenderState::CullMode);
    cache_.Enable(GL_CULL_FACE, cull != kCullNone);
    // Init made clockwise faces the front ones, so removing counter-clockwise faces means removing
    // GL's back faces.
    if (cull != kCullNone)
        cache_.CullFace(cull == kCullCcw ? GL_BACK : GL_FRONT);
    // The back buffer keeps an alpha of one.
    cache_.ColorMask(textureTarget);
}

// Connects the vertex attributes to their data, and the index buffer for an indexed draw. Vertices
// from memory follow the fvf and go through the stream buffer; otherwise the declaration sets the
// layout, or the fvf if there is none.
void GlBackend::BindVertices(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    uint32_t enabled = 0;
    if (call.userVertices) {
        // The vertices may land anywhere in the stream buffer, so each attribute's offset is
        // counted from the position returned here.
        size_t at = StreamVertices(call.userVertices, size_t(call.userStride) * call.vertexCount);
        for (const VertexElement& e : FvfElements(s.fvf)) {
            int loc = AttributeLocation(e.usage, e.usageIndex);
            if (loc >= 0)
                enabled |= Attribute(
                    loc, e.type, call.userStride, reinterpret_cast<const void*>(uintptr_t(at + e.offset)));
        }
    } else {
        // Lives outside the branch below because elements may point to it during the loop.
        std::vector<VertexElement> fvfElements;
        const std::vector<VertexElement>* elements = nullptr;
        if (s.declaration) {
            elements = &s.declaration->elements();
        } else {
            fvfElements = FvfElements(s.fvf);
            elements = &fvfElements;
        }
        for (const VertexElement& e : *elements) {
            const StreamBinding& b = s.streams[e.stream];
            int loc = AttributeLocation(e.usage, e.usageIndex);
            // An element that the programs have no attribute for, or whose stream is empty, is
            // skipped and its array stays off.
            if (loc < 0 || !b.buffer)
                continue;
            // A backend name of 0 means that the buffer has not been uploaded yet.
            if (!b.buffer->backendId)
                UploadBuffer(*b.buffer);
            glBindBuffer(GL_ARRAY_BUFFER, b.buffer->backendId);
            // With a stream offset of 64 and an element offset of 12 the attribute starts at byte
            // 76. The start vertex is not included, as the draw call adds it.
            enabled |= Attribute(
                loc, e.type, b.stride, reinterpret_cast<const void*>(uintptr_t(b.offset + e.offset)));
        }
        if (call.indexed) {
            if (!s.indices->backendId)
                UploadBuffer(*s.indices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices->backendId);
        }
    }
    cache_.AttribArrays(enabled);
    // Without colours a vertex reads as white.
    if (!(enabled & (1u << AttributeLocation(DeclUsage::Color, 0))))
        glVertexAttrib4f(AttributeLocation(DeclUsage::Color, 0), 1, 1, 1, 1);
}

// Appends the data to the shared stream buffer and returns its byte offset. The buffer is left
// bound to GL_ARRAY_BUFFER, which the attribute setup in BindVertices needs.
size_t GlBackend::StreamVertices(const void* data, size_t bytes)
{
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // Rounds up to a multiple of 16: 100 becomes 115 with the low four bits cleared, which is 112.
    streamUsed_ = (streamUsed_ + 15) & ~size_t(15);
    // With 262112 of the 262144 bytes used, 96 more do not fit, so the data goes to offset 0 of
    // new storage. Data larger than the whole buffer gets storage of its own size, and the next
    // call then renews it at the usual size.
    if (streamUsed_ + bytes > kStreamBytes) {
        // Renew the storage; draws already issued keep the old one.
        glBufferData(GL_ARRAY_BUFFER, std::max(kStreamBytes, bytes), nullptr, GL_STREAM_DRAW);
        streamUsed_ = 0;
    }
    size_t at = streamUsed_;
    glBufferSubData(GL_ARRAY_BUFFER, at, bytes, data);
    streamUsed_ += bytes;
    return at;
}

// Uploads the target size and alpha test values that fixed and custom programs share. The program
// must already be in use, because glUniform writes to the current one.
void GlBackend::SetCommonUniforms(uint32_t program, const DrawCall& call)
{
    const DeviceState& s = *call.state;
    auto found = commonLocations_.find(program);
    if (found == commonLocations_.end())
        found = commonLocations_
                    .emplace(program,
                        CommonLocations { glGetUniformLocation(program, "dx_target"),
                            glGetUniformLocation(program, "dx_alphaFunc"),
                            glGetUniformLocation(program, "dx_alphaRef") })
                    .first;
    CommonLocations& at = found->second;
    // Half a pixel right and down puts pixel centres on integer coordinates. Less 1/64 of a
    // pixel (more than the rasteriser's sub-pixel step), so that a centre lying exactly on an
    // edge follows the top-left rule whatever rule the GL rasteriser keeps for such centres.
    constexpr float kShift = 1.0f - 2.0f / 64.0f;
    // A disabled test is sent as "always", so the program needs no separate switch for it.
    uint32_t func = s.Get(RenderState::AlphaTestEnable) ? s.Get(RenderState::AlphaFunc) : kCmpAlways;
    // Clip space is 2 units across, so 1 / width is half a pixel. At 1280 pixels the shift is
    // 0.96875 / 1280, about 0.000757.
    const float now[4] = { kShift / call.targetWidth, kShift / call.targetHeight, static_cast<float>(func),
        static_cast<float>(s.Get(RenderState::AlphaRef) & 0xFF) };
    // The first two values form one uniform and are compared together. Each program has its own
    // record, since GL stores uniform values per program.
    if (std::memcmp(now, at.last, 2 * sizeof(float)) != 0)
        glUniform2f(at.target, now[0], now[1]);
    if (now[2] != at.last[2])
        glUniform1i(at.alphaFunc, static_cast<GLint>(func));
    if (now[3] != at.last[3])
        glUniform1f(at.alphaRef, now[3]);
    std::memcpy(at.last, now, sizeof now);
}

// Binds a texture to a unit and sets that unit's sampler. Address modes other than clamp and
// mirror repeat, and filters other than linear pick the nearest texel.
void GlBackend::BindSampler(int unit, uint32_t texture, const DeviceState& s)
{
    cache_.BindTexture(unit, texture);
    const auto& st = s.sampler[unit];
    auto address = [](uint32_t a) {
        return a == kAddressClamp ? GL_CLAMP_TO_EDGE : a == kAddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    };
    auto filter = [](uint32_t f) { return f == kFilterLinear ? GL_LINEAR : GL_NEAREST; };
    cache_.SamplerParams(samplers_[unit], unit, address(st[static_cast<int>(SamplerState::AddressU)]),
        address(st[static_cast<int>(SamplerState::AddressV)]),
        filter(st[static_cast<int>(SamplerState::MinFilter)]),
        filter(st[static_cast<int>(SamplerState::MagFilter)]));
}

void GlBackend::UseFixedFunction(const DrawCall& call, bool hasNormal, bool hasColor)
{
    using U = FixedUniforms;
    const DeviceState& s = *call.state;
    U& u = *fixed_;
    // Must come before the uploads below, which go to whichever program is in use.
    cache_.UseProgram(fixedProgram_);
    SetCommonUniforms(fixedProgram_, call);
    u.Matrix(U::kWorld, s.Get(TransformType::World));
    u.Matrix(U::kView, s.Get(TransformType::View));
    u.Matrix(U::kProjection, s.Get(TransformType::Projection));
    u.Int(U::kLighting, s.Get(RenderState::Lighting) ? 1 : 0);
    u.Int(U::kHasNormal, hasNormal);
    u.Int(U::kHasColor, hasColor);
    u.Int(U::kColorVertex, s.Get(RenderState::ColorVertex) ? 1 : 0);
    float ambient[4];
    ColorToFloats(s.Get(RenderState::Ambient), ambient);
    u.Vec4(U::kAmbient, ambient);
    // The address of the first component is passed on as four floats, so r, g, b and a must lie
    // next to each other in that order.
    u.Vec4(U::kMaterialDiffuse, &s.material.diffuse.r);
    u.Vec4(U::kMaterialAmbient, &s.material.ambient.r);
    u.Vec4(U::kMaterialEmissive, &s.material.emissive.r);
    u.Int(U::kLightOn, s.lightEnabled ? 1 : 0);
    u.Vec3(U::kLightDirection, &s.light.direction.x);
    u.Vec4(U::kLightDiffuse, &s.light.diffuse.r);
    u.Vec4(U::kLightAmbient, &s.light.ambient.r);
    // The fixed-function path samples texture unit 0 only.
    Texture* t = s.textures[0];
    u.Int(U::kHasTexture, t ? 1 : 0);
    u.Int(U::kTexture, 0);
    // Without a texture the unit still gets the one-texel texture, so the sampler does not read
    // what an earlier draw left bound.
    BindSampler(0, t ? t->backendId : dummyTexture_, s);
    u.Int(U::kColorOp, static_cast<int>(s.Get(TextureStageState::ColorOp)));
    u.Int(U::kColorArg1, static_cast<int>(s.Get(TextureStageState::ColorArg1)));
    u.Int(U::kColorArg2, static_cast<int>(s.Get(TextureStageState::ColorArg2)));
    u.Int(U::kAlphaOp, static_cast<int>(s.Get(TextureStageState::AlphaOp)));
    u.Int(U::kAlphaArg1, static_cast<int>(s.Get(TextureStageState::AlphaArg1)));
    u.Int(U::kAlphaArg2, static_cast<int>(s.Get(TextureStageState::AlphaArg2)));
}

// Picks the program with or without the alpha test for this draw. The variant, 0 with the test and
// 1 without, also selects the matching uniform locations and upload records in UseProgram.
uint32_t GlBackend::ProgramFor(Program& program, const DeviceState& s, int* variant)
{
    const bool testing
        = plain_ || (s.Get(RenderState::AlphaTestEnable) && s.Get(RenderState::AlphaFunc) != kCmpAlways);
    *variant = testing ? 0 : 1;
    if (testing)
        return program.backendId;
    auto found = untestedPrograms_.find(program.backendId);
    if (found == untestedPrograms_.end()) {
        // The same text as the program with the test, which linked: only a failure of the
        // driver itself leaves no variant, and then the program with the test serves.
        std::string error;
        uint32_t untested = Link(program.vertexSource(), program.fragmentSource(), &error, false);
        // A failed link is remembered too, with the original name in its place, so it is not tried
        // again on each draw.
        found = untestedPrograms_.emplace(program.backendId, untested ? untested : program.backendId).first;
    }
    return found->second;
}

// Puts the custom program into use and uploads the uniforms that changed. GL keeps uniform values
// per program, so each variant has its own list of what it was last sent.
void GlBackend::UseProgram(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    Program& program = *s.program;
    int variant = 0;
    GLuint name = ProgramFor(program, s, &variant);
    cache_.UseProgram(name);
    SetCommonUniforms(name, call);
    for (Program::Uniform& u : program.uniforms()) {
        int32_t& location = u.location[variant];
        std::vector<float>& uploaded = u.uploaded[variant];
        // -2 means not looked up yet, while -1 is GL's answer for a uniform that the linked
        // program lacks. The lookup therefore happens once even for a missing one.
        if (location == -2)
            location = glGetUniformLocation(name, u.name.c_str());
        if (location < 0 || uploaded == u.values)
            continue;
        uploaded = u.values;
        const float* v = u.values.data();
        if (u.type == Program::UniformType::Int) {
            // Integer uniforms are stored as floats and cut towards zero here, so 2.9 is sent as
            // 2. The local array limits an upload to 16 values.
            GLint ints[16];
            int n = std::min<int>(u.count, 16);
            for (int i = 0; i < n; ++i)
                ints[i] = plat::TruncateToInt(v[i]);
            glUniform1iv(location, n, ints);
            continue;
        }
        // The width is the number of floats in one element and the count the number of elements:
        // width 4 and count 3 send 12 floats.
        switch (u.width) {
        case 1:
            glUniform1fv(location, u.count, v);
            break;
        case 2:
            glUniform2fv(location, u.count, v);
            break;
        case 3:
            glUniform3fv(location, u.count, v);
            break;
        case 4:
            glUniform4fv(location, u.count, v);
            break;
        case 16:
            glUniformMatrix4fv(location, u.count, GL_FALSE, v);
            break;
        }
    }
    // Programs read a transparent texel where no texture is set.
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        Texture* t = s.textures[unit];
        if (t || unit == 0)
            BindSampler(unit, t ? t->backendId : dummyTexture_, s);
    }
}

// Settles what is waiting, makes the sampled textures ready, sets the state and then issues the
// draw. Texture work comes first because it can change the framebuffer and buffer bindings that
// the draw relies on.
void GlBackend::Draw(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    // Without the built-in program a draw that brings none has nothing to run with.
    if (!s.program && !fixedProgram_)
        return;
    if (opening_.clearWaiting && !current_.texture) {
        // True means that the draw has been dealt with, the waiting clear included, so nothing
        // more is issued.
        if (OpenFromKept(call))
            return;
    } else {
        FlushOpening();
    }
    // The waiting copy must run before this draw if the draw samples its destination. Writing to
    // the target could also change the pixels the copy has yet to take.
    if (pendingCopy_.texture) {
        for (const Texture* t : s.textures)
            if (t)
                ResolveCopyOf(t->backendId);
        BeforeTargetWrite(false);
    }
    // A render target sampled before it was ever drawn into gets cleared storage here; other
    // textures get their latest pixels.
    for (Texture* t : s.textures) {
        if (t && t->isRenderTarget())
            StoreTarget(t->backendId, TargetOf(*t));
        else if (t)
            SendPixels(*t);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    ApplyViewport(s.viewport);
    ApplyRasterState(s, current_.texture);
    BindVertices(call);
    if (s.program) {
        UseProgram(call);
    } else {
        bool hasNormal = false, hasColor = false;
        // A declaration takes precedence over the fvf. Only colour 0 counts as the vertex colour.
        if (s.declaration) {
            for (const auto& e : s.declaration->elements()) {
                hasNormal |= e.usage == DeclUsage::Normal;
                hasColor |= e.usage == DeclUsage::Color && e.usageIndex == 0;
            }
        } else {
            hasNormal = (s.fvf & kFvfNormal) != 0;
            hasColor = (s.fvf & kFvfDiffuse) != 0;
        }
        UseFixedFunction(call, hasNormal, hasColor);
    }
    GLenum mode = GlPrimitive(call.primitive);
    if (call.indexed) {
        // GL wants the start as a byte offset: start index 6 is byte 12 with 16-bit indices and
        // byte 24 with 32-bit ones.
        bool wide = s.indices->kind() == Buffer::Kind::Index32;
        // In an indexed draw vertexCount is the number of indices to read. The base vertex is
        // added to each index after it is read.
        glDrawElementsBaseVertex(mode, call.vertexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(uintptr_t(call.startIndex) * (wide ? 4 : 2)), call.baseVertex);
    } else {
        // Streamed vertices already begin at the attribute offsets, so their first vertex is 0.
        glDrawArrays(mode, call.userVertices ? 0 : call.startVertex, call.vertexCount);
    }
    if (opening_.keepAfterDraw)
        KeepOpening();
}

// Copies one surface onto another, scaling if the sizes differ. A copy from the back buffer to a
// texture is only noted, and it is carried out when something needs it.
void GlBackend::StretchRect(Surface& source, Surface& dest, Filter filter)
{
    FlushOpening();
    Target from = TargetOf(source);
    Target to = TargetOf(dest);
    // One of the two is a texture that was not made as a render target.
    if (!from.framebuffer || !to.framebuffer)
        return;
    const GLenum glFilter = filter == kFilterLinear ? GL_LINEAR : GL_NEAREST;
    Texture* sourceTexture = source.container();
    Texture* destTexture = dest.container();
    if (sourceTexture) {
        // The source may itself be the destination of a waiting copy, so that copy runs first.
        ResolveCopyOf(sourceTexture->backendId);
        StoreTarget(sourceTexture->backendId, from);
    }
    // The copy replaces all of the destination: one still pending there is void.
    if (destTexture && pendingCopy_.texture == destTexture->backendId)
        pendingCopy_ = {};
    if (!sourceTexture && destTexture && !plain_) {
        // There is room for one waiting copy, so an earlier one for another texture is carried out
        // before it is replaced.
        ResolveCopy();
        pendingCopy_ = { destTexture->backendId, to, glFilter, true };
        return;
    }
    if (destTexture)
        StoreTarget(destTexture->backendId, to);
    else
        BeforeBackBufferWrite(false);
    Blit(from, to, glFilter);
}

// Copies colour only, between two targets that both keep their top row first, so nothing is
// flipped. The filter is already a GL value here.
void GlBackend::Blit(const Target& from, const Target& to, uint32_t filter)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    // A blit is cut to the scissor rectangle, so the scissor has to be off.
    cache_.Enable(GL_SCISSOR_TEST, false);
    cache_.ColorMask(true);
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

// Reads a surface into memory as 0xAARRGGBB values, top row first. The vector is resized to fit,
// 921600 values for 1280 by 720, and stays untouched if the surface has no framebuffer.
void GlBackend::ReadBack(Surface& source, std::vector<uint32_t>& dest)
{
    FlushOpening();
    Target from = TargetOf(source);
    if (!from.framebuffer)
        return;
    if (Texture* t = source.container()) {
        // Without these two steps the read could miss a copy that is still waiting, or meet a
        // target without storage.
        ResolveCopyOf(t->backendId);
        StoreTarget(t->backendId, from);
    }
    dest.resize(size_t(from.width) * from.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glReadPixels(0, 0, from.width, from.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, dest.data());
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

// Shows the back buffer: settles the waiting work, copies the image onto the window, waits for the
// frame's slot and swaps.
void GlBackend::Present()
{
    FlushOpening();
    int w = 0, h = 0;
    // The size is in pixels, which can differ from the window's own units on high-density
    // displays.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    cache_.Enable(GL_SCISSOR_TEST, false);
    cache_.ColorMask(true);
    // Stretched onto the window, whose rows GL counts from the bottom; when the sizes agree
    // this is a plain copy of memory (the window also keeps its top row first).
    bool same = uint32_t(w) == width_ && uint32_t(h) == height_;
    if (!same) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The destination runs from h down to 0, which turns the image over: row 0 of the back buffer
    // lands at the top of the window. A window without area skips the copy but is still swapped
    // and paced.
    if (w > 0 && h > 0)
        glBlitFramebuffer(
            0, 0, width_, height_, 0, h, w, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    if (pacing_) {
        // The frame is finished before it waits for its slot, so that the swap shows it at
        // once: with the driver's thread the swap would wait for the frame instead, and the
        // pacer would take it for a swap that waits for the display.
        glFinish();
        pacer_.BeforeSwap();
    }
    SDL_GL_SwapWindow(window_);
    // The copy left the window bound for drawing, so the current target has to come back before
    // the next draw or clear.
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    // Pairs with BeforeSwap above and may sleep, in which case Present returns only when the next
    // frame may begin.
    if (pacing_)
        pacer_.AfterSwap();
}

} // namespace gpu
