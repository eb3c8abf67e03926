// The rasteriser's floor, against which scripts/bench-floor measures the title's and the quest's
// frames: what Mesa's llvmpipe charges for sprites alone. 1,024 additive (source alpha, one)
// point sprites of 40-70 px, textured with a soft round 64 x 64 image (linear filtering), placed
// from a fixed seed round the middle of the 1280 x 720 window as the title's smoke is. The
// window and its GL context are made as the game makes them (plat::CreateWindow under SDL's
// offscreen driver, gpu::GlBackend::Create: the same driver settings and attributes); the draw
// itself is plain GL on that context, without the device layer. Each frame clears the window,
// draws the sprites in one draw, swaps, and waits for the frame with glFinish before the next;
// 600 frames are measured after 30. The counters are ReportFrames' (bench_frames.h): the clear,
// draw and swap are the render part (render_cpu_ms its CPU on this thread), glFinish the finish.
//
//   taskset -c 0-3 build/bench/sprite_floor_bench
#include "bench_frames.h"
#include "platform/gpu/gl_backend.h"
#include "platform/os/window.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 1024;
constexpr int kTextureSize = 64;
constexpr int kWarmUpFrames = 30;

// A sprite is its centre in pixels from the window's top-left and its size in pixels.
constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 sprite;
void main()
{
    gl_Position = vec4(sprite.x / 640.0 - 1.0, 1.0 - sprite.y / 360.0, 0.0, 1.0);
    gl_PointSize = sprite.z;
}
)";

constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D image;
out vec4 colour;
void main()
{
    colour = texture(image, gl_PointCoord) * vec4(1.0, 1.0, 1.0, 0.3);
}
)";

// The sprites, normally distributed round the window's middle (120 px across, 72 down) with
// sizes even between 40 and 70 px.
std::vector<float> Sprites()
{
    std::mt19937 random(7);
    std::normal_distribution<float> across(640.0f, 120.0f);
    std::normal_distribution<float> down(360.0f, 72.0f);
    std::uniform_real_distribution<float> size(40.0f, 70.0f);
    std::vector<float> sprites;
    for (int i = 0; i < kSprites; ++i)
        sprites.insert(sprites.end(), { across(random), down(random), size(random) });
    return sprites;
}

// A pale blue disc whose alpha falls from 1 at the centre to 0 at the edge, RGBA bytes.
std::vector<std::uint8_t> SoftDisc()
{
    std::vector<std::uint8_t> texels;
    const float radius = kTextureSize / 2.0f;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius) / radius;
            const auto alpha = static_cast<std::uint8_t>(std::max(0.0f, 1.0f - d) * 255.0f);
            texels.insert(texels.end(), { 200, 200, 255, alpha });
        }
    return texels;
}

GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// The sprites' program; 0 when it does not compile or link.
GLuint LinkProgram()
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    glDeleteProgram(program);
    return 0;
}

class SpriteFloor {
public:
    SpriteFloor()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = plat::CreateWindow("sprite floor", 0, 0, kWidth, kHeight, plat::DefWindowProc);
        std::string error;
        if (window_)
            context_ = gpu::GlBackend::Create(plat::GetSdlWindow(window_), &error);
        if (!context_)
            return;
        SDL_GL_SetSwapInterval(0);
        program_ = LinkProgram();
        if (!program_)
            return;
        glUseProgram(program_);
        // The backend binds a sampler of its own to every unit: the texture's filtering is used.
        glBindSampler(0, 0);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const std::vector<std::uint8_t> texels = SoftDisc();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
            texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        const std::vector<float> sprites = Sprites();
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sprites.size() * sizeof(float)), sprites.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glViewport(0, 0, kWidth, kHeight);
        for (int f = 0; f < kWarmUpFrames; ++f)
            Frame();
        ok_ = glGetError() == GL_NO_ERROR;
    }

    ~SpriteFloor()
    {
        if (context_) {
            glDeleteBuffers(1, &buffer_);
            glDeleteVertexArrays(1, &vertexArray_);
            glDeleteTextures(1, &texture_);
            glDeleteProgram(program_);
            context_.reset();
        }
        plat::ReleaseWindow(window_);
    }

    SpriteFloor(const SpriteFloor&) = delete;
    SpriteFloor& operator=(const SpriteFloor&) = delete;

    bool ok() const { return ok_; }
    const FrameParts& parts() const { return parts_; }

    // A frame without an update: the clear, the draw and the swap, then glFinish.
    void Frame()
    {
        parts_ = TimeParts([] {},
            [this] {
                glClear(GL_COLOR_BUFFER_BIT);
                glDrawArrays(GL_POINTS, 0, kSprites);
                SDL_GL_SwapWindow(plat::GetSdlWindow(window_));
            },
            true);
    }

private:
    plat::Window* window_ = nullptr;
    std::unique_ptr<gpu::GlBackend> context_;
    GLuint program_ = 0;
    GLuint texture_ = 0;
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    bool ok_ = false;
    FrameParts parts_;
};

void GlSpriteFloor(benchmark::State& state)
{
    SpriteFloor floor;
    if (!floor.ok()) {
        state.SkipWithError("no sprites drawn (GL needs SDL's offscreen driver and EGL)");
        return;
    }
    MeasureFrames(state, floor);
}

} // namespace

BENCHMARK(GlSpriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
