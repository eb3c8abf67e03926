/*
 * Reads an archive member whole into memory and builds an effect from those bytes.
 */
#include "graphics/effect_loader.h"

#include "core/archive.h"

#include <cstdio>
#include <string>

gpu::Result LoadEffectFromArchive(gpu::Device* device, const char* name, dx::Effect** out)
{
    if (!device || !name || !out)
        return gpu::kInvalidCall;
    ArchiveFile file;
    if (!GetArchive().Load(file, name)) {
        std::fprintf(stderr, "effect %s: not in the archive\n", name);
        return gpu::kFail;
    }
    std::string error;
    gpu::Result r = dx::CreateEffect(device, file.data.get(), static_cast<size_t>(file.size), out, &error);
    if (gpu::Failed(r))
        std::fprintf(stderr, "effect %s: %s\n", name, error.c_str());
    // The creation result goes back unchanged, so it can be another code than the kFail of a
    // missing member.
    return r;
}
