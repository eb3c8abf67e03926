#include "platform/gpu/gl_backend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gpu/gl_programs.h"
#include "platform/gpu/resources.h"

namespace gpu {

struct GlBackend::FixedUniforms {
    GLint world, view, projection, lighting, hasNormal, hasColor, colorVertex, ambient;
    GLint materialDiffuse, materialAmbient, materialEmissive, lightOn, lightDirection, lightDiffuse, lightAmbient;
    GLint texture, hasTexture, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

namespace {

    GLenum GlCompare(uint32_t c)
    {
        static const GLenum map[] = { GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
            GL_GEQUAL, GL_ALWAYS };
        return c < 9 ? map[c] : GL_ALWAYS;
    }

    GLenum GlBlend(uint32_t b)
    {
        static const GLenum map[] = { GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
            GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR };
        return b < 11 ? map[b] : GL_ONE;
    }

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

    void ColorToFloats(Color c, float out[4])
    {
        out[0] = ((c >> 16) & 0xFF) / 255.0f;
        out[1] = ((c >> 8) & 0xFF) / 255.0f;
        out[2] = (c & 0xFF) / 255.0f;
        out[3] = ((c >> 24) & 0xFF) / 255.0f;
    }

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

    void Attribute(int location, DeclType type, GLsizei stride, const void* pointer)
    {
        switch (type) {
        case DeclType::Float1:
        case DeclType::Float2:
        case DeclType::Float3:
        case DeclType::Float4:
            glVertexAttribPointer(location, 1 + static_cast<int>(type), GL_FLOAT, GL_FALSE, stride, pointer);
            break;
        case DeclType::Color:
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
            break;
        case DeclType::UByte4:
            glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
            break;
        }
        glEnableVertexAttribArray(location);
    }

    constexpr int kAttributeCount = 11;

} // namespace

std::unique_ptr<GlBackend> GlBackend::Create(SDL_Window* window, std::string* error)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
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
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    for (auto& [texture, framebuffer] : textureFramebuffers_)
        glDeleteFramebuffers(1, &framebuffer);
    glDeleteSamplers(kTextureUnits, samplers_.data());
    glDeleteTextures(1, &dummyTexture_);
    glDeleteProgram(fixedProgram_);
    glDeleteFramebuffers(1, &backFramebuffer_);
    glDeleteRenderbuffers(1, &backColor_);
    glDeleteRenderbuffers(1, &backDepth_);
    glDeleteBuffers(1, &streamBuffer_);
    glDeleteVertexArrays(1, &vao_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool GlBackend::Init(std::string* error)
{
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed";
        return false;
    }
    // Vsync where the display offers it; the pacer covers the rest.
    SDL_GL_SetSwapInterval(1);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamBuffer_);
    glGenSamplers(kTextureUnits, samplers_.data());
    const uint32_t transparent = 0;
    glGenTextures(1, &dummyTexture_);
    glBindTexture(GL_TEXTURE_2D, dummyTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &transparent);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glEnable(GL_PROGRAM_POINT_SIZE);
    std::string linkError;
    fixedProgram_ = Link(kFixedFunctionVertex, kFixedFunctionFragment, &linkError);
    // Without the built-in programs the device cannot run pixel programs at all.
    shaderVersion_ = fixedProgram_ ? PixelShaderVersion(3, 0) : PixelShaderVersion(1, 1);
    if (!fixedProgram_) {
        std::fprintf(stderr, "graphics: built-in program failed: %s\n", linkError.c_str());
        return true;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(fixedProgram_, name); };
    fixed_.reset(new FixedUniforms { at("ff_world"), at("ff_view"), at("ff_projection"), at("ff_lighting"),
        at("ff_hasNormal"), at("ff_hasColor"), at("ff_colorVertex"), at("ff_ambient"), at("ff_materialDiffuse"),
        at("ff_materialAmbient"), at("ff_materialEmissive"), at("ff_lightOn"), at("ff_lightDirection"),
        at("ff_lightDiffuse"), at("ff_lightAmbient"), at("ff_texture"), at("ff_hasTexture"), at("ff_colorOp"),
        at("ff_colorArg1"), at("ff_colorArg2"), at("ff_alphaOp"), at("ff_alphaArg1"), at("ff_alphaArg2") });
    return true;
}

uint32_t GlBackend::Link(const std::string& vertex, const std::string& fragment, std::string* error)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, AssembleVertexSource(vertex), error);
    if (!vs)
        return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, AssembleFragmentSource(fragment), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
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

bool GlBackend::Configure(const PresentParams& params, std::string* error)
{
    // Only a change of mode touches the window, so that its windowed placement is kept.
    bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fullscreen == params.windowed)
        SDL_SetWindowFullscreen(window_, params.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!backFramebuffer_) {
        glGenFramebuffers(1, &backFramebuffer_);
        glGenRenderbuffers(1, &backColor_);
        glGenRenderbuffers(1, &backDepth_);
    }
    width_ = params.backBufferWidth;
    height_ = params.backBufferHeight;
    glBindRenderbuffer(GL_RENDERBUFFER, backColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the back buffer cannot be made at that size";
        return false;
    }
    // The back buffer has no alpha of its own: it reads as opaque.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    current_ = { backFramebuffer_, width_, height_, false };
    return true;
}

void GlBackend::CreateTexture(Texture& texture)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.backendId = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_BGRA,
        GL_UNSIGNED_INT_8_8_8_8_REV, texture.pixels().data());
    if (texture.isRenderTarget()) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        textureFramebuffers_[name] = framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    }
}

void GlBackend::UploadTexture(Texture& texture)
{
    glBindTexture(GL_TEXTURE_2D, texture.backendId);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
        texture.pixels().data());
}

void GlBackend::UploadBuffer(Buffer& buffer)
{
    if (!buffer.backendId) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        buffer.backendId = name;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer.backendId);
    glBufferData(GL_ARRAY_BUFFER, buffer.size(), buffer.bytes().data(), GL_STATIC_DRAW);
}

bool GlBackend::CompileProgram(Program& program, std::string* error)
{
    GLuint name = Link(program.vertexSource(), program.fragmentSource(), error);
    program.backendId = name;
    return name != 0;
}

void GlBackend::Destroy(ObjectKind kind, uint32_t id)
{
    switch (kind) {
    case ObjectKind::Texture:
        if (auto it = textureFramebuffers_.find(id); it != textureFramebuffers_.end()) {
            glDeleteFramebuffers(1, &it->second);
            textureFramebuffers_.erase(it);
        }
        glDeleteTextures(1, &id);
        break;
    case ObjectKind::Buffer:
        glDeleteBuffers(1, &id);
        break;
    case ObjectKind::Program:
        glDeleteProgram(id);
        break;
    default:
        break;
    }
}

GlBackend::Target GlBackend::TargetOf(Surface& surface) const
{
    if (Texture* t = surface.container()) {
        auto it = textureFramebuffers_.find(t->backendId);
        return { it == textureFramebuffers_.end() ? 0u : it->second, t->width(), t->height(), true };
    }
    return { backFramebuffer_, width_, height_, false };
}

void GlBackend::BindRenderTarget(Surface* color, Surface* depth)
{
    if (!color)
        return;
    current_ = TargetOf(*color);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

void GlBackend::ApplyViewport(const Viewport& v)
{
    // Viewports count rows from the top; GL from the bottom of the back buffer.
    GLint y = current_.texture ? GLint(v.y) : GLint(current_.height) - GLint(v.y + v.height);
    glViewport(v.x, y, v.width, v.height);
    glDepthRange(v.minZ, v.maxZ);
}

void GlBackend::Clear(const Viewport& rect, uint32_t flags, Color color, float z, uint32_t stencil)
{
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    GLint y = current_.texture ? GLint(rect.y) : GLint(current_.height) - GLint(rect.y + rect.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, y, rect.width, rect.height);
    // A clear ignores the write masks.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    GLbitfield bits = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColorToFloats(color, c);
        glClearColor(c[0], c[1], c[2], current_.texture ? c[3] : 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GlBackend::ApplyRasterState(const DeviceState& s, bool textureTarget)
{
    if (s.Get(RenderState::ZEnable)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompare(s.Get(RenderState::ZFunc)));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(s.Get(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (s.Get(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendFunc(GlBlend(s.Get(RenderState::SrcBlend)), GlBlend(s.Get(RenderState::DestBlend)));
    } else {
        glDisable(GL_BLEND);
    }
    if (s.Get(RenderState::StencilEnable)) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GlCompare(s.Get(RenderState::StencilFunc)), static_cast<GLint>(s.Get(RenderState::StencilRef) & 0xFF),
            s.Get(RenderState::StencilMask) & 0xFF);
        glStencilOp(GlStencilOp(s.Get(RenderState::StencilFail)), GlStencilOp(s.Get(RenderState::StencilZFail)),
            GlStencilOp(s.Get(RenderState::StencilPass)));
        glStencilMask(s.Get(RenderState::StencilWriteMask) & 0xFF);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Clockwise (as seen) is the front face; drawing into a texture mirrors rows, so the
    // winding turns with it.
    uint32_t cull = s.Get(RenderState::CullMode);
    if (cull == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(textureTarget ? GL_CCW : GL_CW);
        glCullFace(cull == kCullCcw ? GL_BACK : GL_FRONT);
    }
    // The back buffer keeps an alpha of one.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, textureTarget ? GL_TRUE : GL_FALSE);
}

void GlBackend::BindVertices(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    for (int i = 0; i < kAttributeCount; ++i)
        glDisableVertexAttribArray(i);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    if (call.userVertices) {
        size_t bytes = size_t(call.userStride) * call.vertexCount;
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
        glBufferData(GL_ARRAY_BUFFER, bytes, call.userVertices, GL_STREAM_DRAW);
        for (const VertexElement& e : FvfElements(s.fvf)) {
            int loc = AttributeLocation(e.usage, e.usageIndex);
            if (loc >= 0)
                Attribute(loc, e.type, call.userStride, reinterpret_cast<const void*>(uintptr_t(e.offset)));
        }
        return;
    }
    auto bindStream = [&](const StreamBinding& b) {
        if (!b.buffer->backendId)
            UploadBuffer(*b.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer->backendId);
    };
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
        if (loc < 0 || !b.buffer)
            continue;
        bindStream(b);
        Attribute(loc, e.type, b.stride, reinterpret_cast<const void*>(uintptr_t(b.offset + e.offset)));
    }
    if (call.indexed) {
        if (!s.indices->backendId)
            UploadBuffer(*s.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices->backendId);
    }
}

void GlBackend::SetCommonUniforms(uint32_t program, const DrawCall& call)
{
    const DeviceState& s = *call.state;
    bool textureTarget = current_.texture;
    // Half a pixel right and down puts pixel centres on integer coordinates. Less 1/64 of a
    // pixel (more than the rasteriser's sub-pixel step), so that a centre lying exactly on an
    // edge follows the top-left rule whatever rule the GL rasteriser keeps for such centres.
    constexpr float kShift = 1.0f - 2.0f / 64.0f;
    glUniform3f(glGetUniformLocation(program, "dx_target"), kShift / call.targetWidth, kShift / call.targetHeight,
        textureTarget ? -1.0f : 1.0f);
    uint32_t func = s.Get(RenderState::AlphaTestEnable) ? s.Get(RenderState::AlphaFunc) : kCmpAlways;
    glUniform1i(glGetUniformLocation(program, "dx_alphaFunc"), static_cast<GLint>(func));
    glUniform1f(glGetUniformLocation(program, "dx_alphaRef"), static_cast<float>(s.Get(RenderState::AlphaRef) & 0xFF));
}

void GlBackend::BindSampler(int unit, uint32_t texture, const DeviceState& s)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto& st = s.sampler[unit];
    auto address = [](uint32_t a) {
        return a == kAddressClamp ? GL_CLAMP_TO_EDGE : a == kAddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    };
    auto filter = [](uint32_t f) { return f == kFilterLinear ? GL_LINEAR : GL_NEAREST; };
    GLuint sampler = samplers_[unit];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(st[static_cast<int>(SamplerState::AddressU)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(st[static_cast<int>(SamplerState::AddressV)]));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter(st[static_cast<int>(SamplerState::MinFilter)]));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(st[static_cast<int>(SamplerState::MagFilter)]));
    glBindSampler(unit, sampler);
}

void GlBackend::UseFixedFunction(const DrawCall& call, bool hasNormal, bool hasColor)
{
    const DeviceState& s = *call.state;
    const FixedUniforms& u = *fixed_;
    glUseProgram(fixedProgram_);
    SetCommonUniforms(fixedProgram_, call);
    glUniformMatrix4fv(u.world, 1, GL_FALSE, s.Get(TransformType::World).data());
    glUniformMatrix4fv(u.view, 1, GL_FALSE, s.Get(TransformType::View).data());
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, s.Get(TransformType::Projection).data());
    glUniform1i(u.lighting, s.Get(RenderState::Lighting) ? 1 : 0);
    glUniform1i(u.hasNormal, hasNormal);
    glUniform1i(u.hasColor, hasColor);
    glUniform1i(u.colorVertex, s.Get(RenderState::ColorVertex) ? 1 : 0);
    float ambient[4];
    ColorToFloats(s.Get(RenderState::Ambient), ambient);
    glUniform4fv(u.ambient, 1, ambient);
    glUniform4fv(u.materialDiffuse, 1, &s.material.diffuse.r);
    glUniform4fv(u.materialAmbient, 1, &s.material.ambient.r);
    glUniform4fv(u.materialEmissive, 1, &s.material.emissive.r);
    glUniform1i(u.lightOn, s.lightEnabled ? 1 : 0);
    glUniform3fv(u.lightDirection, 1, &s.light.direction.x);
    glUniform4fv(u.lightDiffuse, 1, &s.light.diffuse.r);
    glUniform4fv(u.lightAmbient, 1, &s.light.ambient.r);
    Texture* t = s.textures[0];
    glUniform1i(u.hasTexture, t ? 1 : 0);
    glUniform1i(u.texture, 0);
    BindSampler(0, t ? t->backendId : dummyTexture_, s);
    glUniform1i(u.colorOp, static_cast<GLint>(s.Get(TextureStageState::ColorOp)));
    glUniform1i(u.colorArg1, static_cast<GLint>(s.Get(TextureStageState::ColorArg1)));
    glUniform1i(u.colorArg2, static_cast<GLint>(s.Get(TextureStageState::ColorArg2)));
    glUniform1i(u.alphaOp, static_cast<GLint>(s.Get(TextureStageState::AlphaOp)));
    glUniform1i(u.alphaArg1, static_cast<GLint>(s.Get(TextureStageState::AlphaArg1)));
    glUniform1i(u.alphaArg2, static_cast<GLint>(s.Get(TextureStageState::AlphaArg2)));
}

void GlBackend::UseProgram(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    Program& program = *s.program;
    GLuint name = program.backendId;
    glUseProgram(name);
    SetCommonUniforms(name, call);
    for (Program::Uniform& u : program.uniforms()) {
        if (u.location == -2)
            u.location = glGetUniformLocation(name, u.name.c_str());
        if (u.location < 0)
            continue;
        const float* v = u.values.data();
        if (u.type == Program::UniformType::Int) {
            GLint ints[16];
            int n = std::min<int>(u.count, 16);
            for (int i = 0; i < n; ++i)
                ints[i] = static_cast<GLint>(v[i]);
            glUniform1iv(u.location, n, ints);
            continue;
        }
        switch (u.width) {
        case 1:
            glUniform1fv(u.location, u.count, v);
            break;
        case 2:
            glUniform2fv(u.location, u.count, v);
            break;
        case 3:
            glUniform3fv(u.location, u.count, v);
            break;
        case 4:
            glUniform4fv(u.location, u.count, v);
            break;
        case 16:
            glUniformMatrix4fv(u.location, u.count, GL_FALSE, v);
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

void GlBackend::Draw(const DrawCall& call)
{
    const DeviceState& s = *call.state;
    if (!s.program && !fixedProgram_)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    ApplyViewport(s.viewport);
    ApplyRasterState(s, current_.texture);
    BindVertices(call);
    if (s.program) {
        UseProgram(call);
    } else {
        bool hasNormal = false, hasColor = false;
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
        bool wide = s.indices->kind() == Buffer::Kind::Index32;
        glDrawElementsBaseVertex(mode, call.vertexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(uintptr_t(call.startIndex) * (wide ? 4 : 2)), call.baseVertex);
    } else {
        glDrawArrays(mode, call.userVertices ? 0 : call.startVertex, call.vertexCount);
    }
}

void GlBackend::StretchRect(Surface& source, Surface& dest, Filter filter)
{
    Target from = TargetOf(source);
    Target to = TargetOf(dest);
    if (!from.framebuffer || !to.framebuffer)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Textures keep row 0 at the top, the back buffer at the bottom: flip between the two.
    bool flip = from.texture != to.texture;
    glBlitFramebuffer(0, 0, from.width, from.height, 0, flip ? to.height : 0, to.width, flip ? 0 : to.height,
        GL_COLOR_BUFFER_BIT, filter == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
}

void GlBackend::ReadBack(Surface& source, std::vector<uint32_t>& dest)
{
    Target from = TargetOf(source);
    if (!from.framebuffer)
        return;
    dest.resize(size_t(from.width) * from.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glReadPixels(0, 0, from.width, from.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, dest.data());
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    if (!from.texture)
        for (uint32_t y = 0; y < from.height / 2; ++y)
            std::swap_ranges(dest.begin() + size_t(y) * from.width, dest.begin() + size_t(y + 1) * from.width,
                dest.begin() + size_t(from.height - 1 - y) * from.width);
    if (Texture* t = source.container())
        t->pixelStore() = dest;
}

void GlBackend::Present()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (w > 0 && h > 0)
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    pacer_.AfterSwap();
}

}  // namespace gpu
