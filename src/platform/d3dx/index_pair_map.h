#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dx {

// A map from pairs of 32-bit indices (a vertex and a normal, the two ends of an edge) to 32-bit
// values, in one flat table: open addressing with linear probing over a mixed hash, doubled
// before it is half full, removals closing their gap. A lookup costs the same however many
// pairs share a first index, and the table holds only the pairs in it now. A first index of
// kNone is no key.
class IndexPairMap {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    IndexPairMap();

    // The value of (a, b), or kNone when the pair is not in the map.
    uint32_t Find(uint32_t a, uint32_t b) const
    {
        const Entry& e = entries_[SlotOf(a, b)];
        return e.a == kNone ? kNone : e.value;
    }

    // The value of (a, b), inserted as kNone when the pair is new. The reference holds until
    // the next insertion or removal.
    uint32_t& FindOrInsert(uint32_t a, uint32_t b)
    {
        size_t slot = SlotOf(a, b);
        if (entries_[slot].a == kNone) {
            if ((size_ + 1) * 2 > entries_.size()) {
                Rehash(entries_.size() * 2);
                slot = SlotOf(a, b);
            }
            entries_[slot] = { a, b, kNone };
            ++size_;
        }
        return entries_[slot].value;
    }

    // Takes (a, b) out: its value, or kNone when the pair is not in the map.
    uint32_t Remove(uint32_t a, uint32_t b)
    {
        size_t hole = SlotOf(a, b);
        if (entries_[hole].a == kNone)
            return kNone;
        const uint32_t value = entries_[hole].value;
        // Each later pair of the run moves into the hole unless its probe starts after the hole.
        const size_t mask = entries_.size() - 1;
        for (size_t next = (hole + 1) & mask; entries_[next].a != kNone; next = (next + 1) & mask) {
            const size_t home = HomeOf(entries_[next].a, entries_[next].b);
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                entries_[hole] = entries_[next];
                hole = next;
            }
        }
        entries_[hole].a = kNone;
        --size_;
        return value;
    }

private:
    struct Entry {
        uint32_t a;
        uint32_t b;
        uint32_t value;
    };

    // Where the pair's probe starts: the top bits of the pair's 128-bit product with an odd
    // constant, its two halves folded together, so that every bit of both indices moves them and
    // no simple pattern of indices in a file piles pairs into one run.
    size_t HomeOf(uint32_t a, uint32_t b) const
    {
        const unsigned __int128 h
            = static_cast<unsigned __int128>(uint64_t { a } << 32 | b) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>((static_cast<uint64_t>(h >> 64) ^ static_cast<uint64_t>(h)) >> shift_);
    }

    // The slot that holds (a, b), or the empty one where it would go.
    size_t SlotOf(uint32_t a, uint32_t b) const
    {
        const size_t mask = entries_.size() - 1;
        size_t slot = HomeOf(a, b);
        while (entries_[slot].a != kNone && (entries_[slot].a != a || entries_[slot].b != b))
            slot = (slot + 1) & mask;
        return slot;
    }

    void Rehash(size_t slots);

    std::vector<Entry> entries_;
    size_t size_ = 0;
    int shift_ = 0; // 64 minus the bits of the table's size, a power of two
};

} // namespace dx
