/*
 * Reads named members out of the current archive, as raw bytes or as X file models. The model
 * loaders check their output pointers, load the whole member through ReadModelFile and hand the
 * bytes to the X file parser, whose result they pass on unchanged.
 */
#include "core/archive.h"
#include "graphics/texture_manager.h"
#include "platform/d3dx/xfile_loader.h"

#include <cstdio>
#include <cstring>

bool ReadModelFile(const char* name, ArchiveFile& file)
{
    if (GetArchive().Load(file, name))
        return true;
    std::fprintf(stderr, "model %s: not in the archive\n", name ? name : "(null)");
    return false;
}

std::int32_t GetArchiveEntrySize(const char* name)
{
    ArchiveEntry entry;
    std::int32_t index = 0;
    GetArchive().FindEntry(entry, name, index);
    return entry.size;
}

bool ReadArchiveFileInto(void* buffer, std::size_t capacity, const char* name)
{
    ArchiveFile file;
    if (!buffer || !GetArchive().Load(file, name))
        return false;
    const auto size = static_cast<std::size_t>(file.size);
    // A member of exactly `capacity` bytes fits; no terminator is added. The member was read into
    // its own memory first, so a refusal leaves the buffer untouched.
    if (size > capacity) {
        std::fprintf(stderr, "%s: %zu bytes do not fit a buffer of %zu\n", name, size, capacity);
        return false;
    }
    std::memcpy(buffer, file.data.get(), size);
    return true;
}

gpu::Result LoadMeshFromArchive(
    gpu::Device*, const char* name, std::shared_ptr<dx::Mesh>* mesh, std::vector<dx::XMaterial>* materials)
{
    if (!mesh || !materials)
        return gpu::kInvalidCall;
    ArchiveFile file;
    if (!ReadModelFile(name, file))
        return gpu::kFail;
    return dx::LoadMeshFromXInMemory(
        file.data.get(), static_cast<std::size_t>(file.size), dx::kMeshManaged, mesh, materials, name);
}

gpu::Result LoadMeshHierarchyFromArchive(gpu::Device*, const char* name, dx::AllocateHierarchy* allocator,
    dx::Frame** root, std::unique_ptr<dx::AnimationController>* controller)
{
    // All three are needed even for a file without animation. A missing one gives kInvalidCall
    // before the archive is read; a missing member gives kFail.
    if (!allocator || !root || !controller)
        return gpu::kInvalidCall;
    ArchiveFile file;
    if (!ReadModelFile(name, file))
        return gpu::kFail;
    return dx::LoadMeshHierarchyFromXInMemory(file.data.get(), static_cast<std::size_t>(file.size),
        dx::kMeshManaged, allocator, root, controller, name);
}
