/*
 * Runs the whole game inside the calling process and moves pictures and progress between it and
 * files. RunGame blocks until WinMain returns, so whatever is to happen during the play has to be
 * called from within it, for instance by the key source. The screenshot and the written record
 * come from the game's globals as they stand at that moment.
 */
#include "game_run.h"

#include "app/entry.h"
#include "gl/gl_driver_leaks.h"
#include "graphics/graphics_manager.h"
#include "platform/input/input_system.h"
#include "platform/os/local_time.h"
#include "world/progress_record.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace e2e {

void LinkGameData(const std::filesystem::path& folder)
{
    // A link's relative target is resolved from the link's own folder, so the build folder must be
    // an absolute path.
    const std::filesystem::path built = std::filesystem::path(VALNERIA_BUILD_DIR) / "game/data";
    std::filesystem::create_directories(folder / "data");
    for (const char* archive : { "Data1.dat", "Data2.dat" }) {
        // create_symlink throws when the name exists, so an old link goes first; remove takes away
        // the link and not the archive behind it.
        std::filesystem::remove(folder / "data" / archive);
        std::filesystem::create_symlink(built / archive, folder / "data" / archive);
    }
}

int RunGame(plat::input::KeySource& keys, Backend backend)
{
    const bool gl = backend == Backend::Gl;
    // The environment has to be set before WinMain, as SDL picks its drivers when it starts; the 1
    // overwrites values inherited from the shell.
    setenv("SDL_VIDEODRIVER", gl ? "offscreen" : "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VALNERIA_NONINTERACTIVE", "1", 1);
    const std::string lock = (std::filesystem::current_path() / "instance.lock").string();
    setenv("VALNERIA_LOCK_PATH", lock.c_str(), 1);
    if (gl) {
        // An earlier recording run in this process would have left the variable set.
        unsetenv("VALNERIA_GPU");
        // The GL driver keeps allocations of its own; the runs on the recording backend
        // check the game's leaks.
        GL_DRIVER_LEAKS_BEGIN();
    } else {
        setenv("VALNERIA_GPU", "recording", 1);
    }
    plat::input::SetKeySource(&keys);
    const int result = WinMain();
    // The source belongs to the caller and may die after the return, so the pointer must not stay
    // behind.
    plat::input::SetKeySource(nullptr);
    return result;
}

bool WriteScreenshot(const std::filesystem::path& png)
{
    gpu::Device* device = g_graphicsManager.device;
    gpu::Surface* back = nullptr;
    if (!device || device->GetBackBuffer(&back) != gpu::kOk || !back) {
        std::fprintf(stderr, "screenshot %s: no back buffer\n", png.c_str());
        return false;
    }
    gpu::SurfaceDesc desc;
    back->GetDesc(&desc);
    gpu::Surface* copy = nullptr;
    // The && keeps GetRenderTargetData from running without a copy surface.
    bool read = device->CreateOffscreenPlainSurface(
                    desc.width, desc.height, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &copy)
            == gpu::kOk
        && device->GetRenderTargetData(back, copy) == gpu::kOk;
    std::vector<unsigned char> rgb;
    // Shifts of 16, 8 and 0 give red, green, blue: 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
    if (read) {
        // 0xAARRGGBB, rows top first; the back buffer has no alpha.
        for (std::uint32_t pixel : copy->pixels())
            for (int shift : { 16, 8, 0 })
                rgb.push_back(static_cast<unsigned char>(pixel >> shift));
    }
    // The copy exists even when only the read-back failed, so its release does not depend on
    // `read`.
    if (copy)
        copy->Release();
    back->Release();
    const int w = static_cast<int>(desc.width);
    const int h = static_cast<int>(desc.height);
    if (!read || !stbi_write_png(png.c_str(), w, h, 3, rgb.data(), w * 3)) {
        std::fprintf(stderr, "screenshot %s: cannot be read or written\n", png.c_str());
        return false;
    }
    return true;
}

bool WriteProgressRecord(const std::filesystem::path& file)
{
    // The zero time keeps the moment of writing out of the bytes, so files of two runs can be
    // compared.
    const SlotFileBytes bytes = EncodeSlotFile(MakeSaveSlotFile(GetProgressRecord(), plat::LocalTime {}));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ReadProgressRecord(const std::filesystem::path& file, SaveSlotFile& out)
{
    SlotFileBytes bytes {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A missing or short file ends here with `out` untouched; bytes beyond the layout's size are
    // ignored.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return false;
    DecodeSlotFile(bytes, out);
    return true;
}

} // namespace e2e
