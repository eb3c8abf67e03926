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
