// Loading a compiled script from the second archive.
#include "core/archive.h"
#include "graphics/texture_manager.h"
#include "scripting/scenario_player.h"
#include "scripting/script_format.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::int32_t kScriptArchive = 1;

// LoadScriptFile hands these values out as plain int, so changing one changes what its callers
// see.
enum LoadResult : int {
    kLoaded = 0,
    kNoMemory = 2,
    kUnreadable = 3,
};

} // namespace

int cScenarioPlayer::LoadScriptFile(const char* name)
{
    char member[kTextBytes];
    // snprintf returns the length it needed, which exposes a cut name. The prefix and suffix take
    // 11 bytes and the terminator one, so names of up to 248 bytes fit in 260.
    const int length = std::snprintf(member, sizeof member, "script/%s.bin", name);
    FreeScript();
    if (length < 0 || length >= static_cast<int>(sizeof member)) {
        std::fprintf(stderr, "script %.40s...: the name is too long for an archive member\n", name);
        return kUnreadable;
    }
    cArchive& archive = GetArchive();
    // The selected archive is shared state: it must be set before the size lookup, and no path
    // below returns before it is set back to 0.
    archive.archiveIndex = kScriptArchive;
    const std::int32_t size = GetArchiveEntrySize(member);
    int result = kLoaded;
    if (size <= 0) {
        std::fprintf(stderr, "%s: not in %s\n", member, cArchive::kFileNames[kScriptArchive]);
        result = kUnreadable;
    } else {
        const auto capacity = static_cast<std::size_t>(ArchiveBufferSize(size));
        // The nothrow form yields null on failure, which becomes kNoMemory instead of an
        // exception.
        scriptBuffer.reset(new (std::nothrow) std::uint8_t[capacity]);
        if (!scriptBuffer)
            result = kNoMemory;
        else if (!ReadArchiveFileInto(scriptBuffer.get(), capacity, member))
            result = kUnreadable;
        else
            scriptSize = size;
    }
    archive.archiveIndex = 0;
    if (result != kLoaded)
        FreeScript();
    return result;
}

bool cScenarioPlayer::OpenScript(const char* name)
{
    if (LoadScriptFile(name) != kLoaded)
        return false;
    // The size is tested first so that memcmp cannot read past a file shorter than the signature.
    if (scriptSize < script::kSignatureSize
        || std::memcmp(scriptBuffer.get(), script::kSignature.data(), script::kSignatureSize) != 0) {
        std::fprintf(stderr, "script/%s.bin: not a script (the signature is missing)\n", name);
        FreeScript();
        return false;
    }
    position = 0;
    codeBase = scriptBuffer.get() + script::kSignatureSize;
    codeSize = scriptSize - script::kSignatureSize;
    return true;
}

void cScenarioPlayer::FreeScript()
{
    scriptBuffer.reset();
    scriptSize = 0;
    // Points into the buffer just freed, so the two must be cleared together.
    codeBase = nullptr;
    codeSize = 0;
}
