#include "model/bag_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace marovel {
namespace {

struct Live {
  BagEntry* block;
  int log2;
};

// Fills a block with what only its owner would write there.
void stamp(const Live& live, uint32_t owner) {
  for (size_t k = 0; k < (size_t{1} << live.log2); ++k)
    live.block[k] = BagEntry{NodeId(owner), k};
}
bool intact(const Live& live, uint32_t owner) {
  for (size_t k = 0; k < (size_t{1} << live.log2); ++k) {
    const uint64_t count = live.block[k].count;
    if (live.block[k].node != NodeId(owner) || count != k) return false;
  }
  return true;
}

// Blocks of every size taken and given back at random, a few above a
// chunk's size among them: no two live blocks overlap, and what a block
// holds survives every other block's coming and going, splits and merges
// included.
TEST(BagPoolTest, LiveBlocksNeverOverlapUnderRandomChanges) {
  BagPool pool;
  std::mt19937 random(11);
  std::map<uint32_t, Live> live;
  uint32_t next_owner = 0;
  for (int op = 0; op < 20000; ++op) {
    const bool grow = (op / 2500) % 2 == 0;
    if (live.empty() || (random() % 3 != 0 ? grow : !grow)) {
      int log2 = static_cast<int>(random() % 10);
      if (op % 5000 == 17) log2 = BagPool::kChunkLog2 + 1;
      const Live block{pool.take(log2), log2};
      stamp(block, next_owner);
      live.emplace(next_owner++, block);
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      ASSERT_TRUE(intact(it->second, it->first)) << "op " << op;
      pool.give(it->second.block, it->second.log2);
      live.erase(it);
    }
    if (op % 500 == 0) {
      std::vector<std::pair<const BagEntry*, const BagEntry*>> spans;
      for (const auto& [owner, block] : live) {
        ASSERT_TRUE(intact(block, owner)) << "op " << op;
        spans.emplace_back(block.block, block.block + (1 << block.log2));
      }
      std::sort(spans.begin(), spans.end());
      for (size_t k = 1; k < spans.size(); ++k)
        ASSERT_LE(spans[k - 1].second, spans[k].first) << "op " << op;
    }
  }
}

// Blocks given back in any order merge into the largest: a chunk carved
// into the smallest blocks that merge serves a block of its whole size once
// they are all back, with nothing more asked of the system.
TEST(BagPoolTest, BlocksGivenBackMergeIntoLargerOnes) {
  BagPool pool;
  constexpr int kLog2 = BagPool::kMergeLog2;
  std::vector<BagEntry*> blocks;
  for (size_t k = 0; k < size_t{1} << (BagPool::kChunkLog2 - kLog2); ++k)
    blocks.push_back(pool.take(kLog2));
  const size_t reserved = pool.reserved();
  ASSERT_EQ(reserved, size_t{1} << BagPool::kChunkLog2);
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(3));
  for (BagEntry* block : blocks) pool.give(block, kLog2);
  EXPECT_EQ(pool.take(BagPool::kChunkLog2),
            *std::min_element(blocks.begin(), blocks.end()));
  EXPECT_EQ(pool.reserved(), reserved);
}

// Many bags growing side by side, each giving back the block it outgrew,
// as the places of a net do while its arcs come transition by transition:
// the outgrown blocks merge into the larger ones the bags grow into, so
// the pool holds little more than the bags' blocks (a pool that kept each
// size apart would hold about twice as much).
TEST(BagPoolTest, BagsGrowingSideBySideReuseWhatTheyOutgrew) {
  BagPool pool;
  constexpr size_t kBags = 20000;
  constexpr int kLast = 8;
  std::vector<Live> bags(kBags, Live{nullptr, 0});
  std::vector<uint32_t> order;
  for (int log2 = 1; log2 <= kLast; ++log2)
    for (uint32_t bag = 0; bag < kBags; ++bag) order.push_back(bag);
  // Each bag grows in its own time, interleaved with all the others.
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  size_t live_entries = 0;
  for (const uint32_t bag : order) {
    Live& grown = bags[bag];
    const Live larger{pool.take(grown.log2 + 1), grown.log2 + 1};
    if (grown.block != nullptr) {
      pool.give(grown.block, grown.log2);
      live_entries -= size_t{1} << grown.log2;
    }
    grown = larger;
    live_entries += size_t{1} << grown.log2;
  }
  EXPECT_EQ(live_entries, kBags << kLast);
  EXPECT_LT(pool.reserved(), live_entries + live_entries / 2);
}

}  // namespace
}  // namespace marovel
