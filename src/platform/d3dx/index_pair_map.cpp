/*
 * Sizes the pair table: construction and each doubling allocate empty slots here, then put the
 * live pairs back by hash.
 */
#include "platform/d3dx/index_pair_map.h"

#include <bit>
#include <utility>

namespace dx {

namespace {

constexpr size_t kFewestSlots = 16;

} // namespace

IndexPairMap::IndexPairMap()
{
    Rehash(kFewestSlots);
}

void IndexPairMap::Rehash(size_t slots)
{
    std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(slots, Entry { kNone, 0, kNone }));
    // Set before SlotOf hashes with it; 16 slots give 60.
    shift_ = 64 - std::countr_zero(slots);
    for (const Entry& e : old)
        if (e.a != kNone)
            entries_[SlotOf(e.a, e.b)] = e;
}

} // namespace dx
