// The mesh builder's table of index pairs (platform/d3dx/index_pair_map.h), against a std::map.
#include "platform/d3dx/index_pair_map.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <utility>

namespace {

using dx::IndexPairMap;

// Insertions and removals in a random order, many pairs sharing a first index (a vertex with many
// edges out of it) and others spread wide, as the table grows from its fewest slots: every pair
// keeps its value through the growths and through the removals that close their gaps behind it.
TEST(IndexPairMap, HoldsWhatAMapHoldsThroughGrowthAndRemovals)
{
    std::mt19937 rng(11);
    for (const uint32_t firsts : { 1u, 7u, 100000u }) {
        SCOPED_TRACE(firsts);
        IndexPairMap table;
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> model;
        for (int step = 0; step < 20000; ++step) {
            const uint32_t a = rng() % firsts;
            const uint32_t b = rng() % 3000;
            if (rng() % 3 == 0) {
                const auto it = model.find({ a, b });
                const uint32_t expected = it == model.end() ? IndexPairMap::kNone : it->second;
                ASSERT_EQ(table.Remove(a, b), expected) << a << ", " << b << " at step " << step;
                if (it != model.end())
                    model.erase(it);
            } else {
                uint32_t& value = table.FindOrInsert(a, b);
                const auto [it, inserted] = model.try_emplace({ a, b }, IndexPairMap::kNone);
                ASSERT_EQ(value, it->second) << a << ", " << b << " at step " << step;
                if (inserted || rng() % 2 == 0)
                    value = it->second = static_cast<uint32_t>(step);
            }
        }
        for (const auto& [pair, value] : model)
            ASSERT_EQ(table.Find(pair.first, pair.second), value) << pair.first << ", " << pair.second;
        EXPECT_EQ(table.Find(firsts, 0), IndexPairMap::kNone);
        for (const auto& [pair, value] : model)
            ASSERT_EQ(table.Remove(pair.first, pair.second), value);
        for (const auto& [pair, value] : model)
            ASSERT_EQ(table.Find(pair.first, pair.second), IndexPairMap::kNone);
    }
}

} // namespace
