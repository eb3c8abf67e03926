#pragma once

#include <cstddef>
#include <vector>

namespace plat {

// Memory of many megabytes (decoded images, the CPU copies of large textures) costs a page
// fault for every 4 KiB first touched, which on a virtual machine can cost more than the
// work done in it. These ask the system for 2 MiB pages instead, where it offers them.

// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes), before they
// are first touched.
void AdviseHugePages(void* data, size_t bytes);

// Memory for an image decoder: blocks of 2 MiB and more are mapped on their own with huge
// pages advised, smaller ones come from the heap. The size of a block must be given back.
// Blocks, and the part a block grows by, start as zeros, so that bytes a decoder leaves
// unwritten in a damaged file read as 0, never as what the memory held before.
void* AllocateLarge(size_t bytes);
void* ReallocateLarge(void* block, size_t oldBytes, size_t newBytes);
void FreeLarge(void* block);

// Makes threads started from now on allocate from the heap arenas that exist already instead
// of one of their own each. An arena keeps what its thread frees for that thread, and the
// graphics driver's threads (its GL thread, the rasteriser's) would keep megabytes so.
void ShareHeapArenas();

// Gives the heap's free pages back to the system. A large block freed inside the heap (where
// a vector's storage comes from once the heap has grown past its size) leaves pages that would
// otherwise stay resident until the heap reuses them.
void ReturnFreePages();

// A vector of `count` zeros whose storage is advised huge pages before it is filled.
template <typename T> std::vector<T> LargeZeroedVector(size_t count)
{
    std::vector<T> v;
    v.reserve(count);
    AdviseHugePages(v.data(), count * sizeof(T));
    v.resize(count);
    return v;
}

} // namespace plat
