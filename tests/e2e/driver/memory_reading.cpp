/*
 * Counts the heap in use by the process it runs in and takes off the parts that vary with drawing
 * and walking. TakeMemoryReading clears the recording logs before it counts, so they drop out of
 * the heap by themselves, while texture pixels and the kept grid stay allocated and are subtracted
 * as bytes.
 */
#include "memory_reading.h"

#include "graphics/graphics_manager.h"
#include "nav_grid.h"
#include "platform/gpu/recording_backend.h"

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VALNERIA_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VALNERIA_SANITIZER_HEAP 1
#endif
#endif
#ifdef VALNERIA_SANITIZER_HEAP
// The sanitizers' allocator's count of its blocks in use (sanitizer/allocator_interface.h, which
// GCC does not install).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace e2e {
namespace {

// This process's resident memory in KB, -1 when it cannot be read.
double OwnResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (!(statm >> size >> resident))
        return -1.0;
    // statm counts in pages, so 25,600 resident pages of 4,096 bytes give 102,400 KB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void ClearRecordingLogs()
{
    if (gpu::Device* device = g_graphicsManager.device)
        if (auto* recording = dynamic_cast<gpu::RecordingBackend*>(&device->backend()))
            recording->ClearLogs();
}

// The bytes of the CPU copies of the textures in the graphics manager's slots.
double TexturePixelBytes()
{
    // Capacity rather than size, because the heap block spans the whole capacity.
    double bytes = 0.0;
    for (const TextureSlot& slot : g_graphicsManager.textureSlots)
        if (slot.texture)
            bytes += static_cast<double>(slot.texture->pixels().capacity() * sizeof(std::uint32_t));
    return bytes;
}

} // namespace

double HeapInUseKb()
{
#ifdef VALNERIA_SANITIZER_HEAP
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / 1024.0;
#else
    const struct mallinfo2 heap = mallinfo2();
    // uordblks leaves out the blocks glibc maps on their own, as it does for large requests;
    // hblkhd adds them.
    return static_cast<double>(heap.uordblks + heap.hblkhd) / 1024.0;
#endif
}

MemoryReading TakeMemoryReading()
{
    ClearRecordingLogs();
    MemoryReading reading;
    reading.heldKb = HeapInUseKb() - (TexturePixelBytes() + static_cast<double>(KeptNavGridBytes())) / 1024.0;
    reading.content = ContentCode(CachedContent());
    reading.residentKb = OwnResidentKb();
    return reading;
}

long ContentCode(const CacheCounts& counts)
{
    // Each count gets 15 bits; unclamped, a count of 32,768 would spill into its neighbour's
    // field. Four fields fill 60 bits of a 64-bit long, so the code is never negative.
    const auto field = [](long count) { return std::clamp(count, 0L, 0x7FFFL); };
    return field(counts.models) << 45 | field(counts.textures) << 30 | field(counts.oggSources) << 15
        | field(counts.idleClones);
}

} // namespace e2e
