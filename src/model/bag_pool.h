// Storage for the entries of many bags: blocks of a power of two of entries,
// carved from large chunks and kept, once given back, on a free list of
// their size, so that what one step of a reduction frees the next one
// reuses instead of asking the system for fresh pages. Not thread-safe: one
// pool serves one map of nodes.
//
// Blocks are buddies: a block of 2^k entries lies at a multiple of 2^k
// entries from its chunk's start, so it and the block next to it make up
// one block of 2^(k+1), and a block given back while its buddy is free
// merges with it, and so on up. Bags that grow side by side (the places of
// a net whose arcs come transition by transition) each leave a trail of
// outgrown blocks that no bag asks for again; merged, the trails become
// the larger blocks the bags grow into, where fresh memory (cleared by the
// kernel, page by page) would otherwise have to come.
#ifndef MAROVEL_MODEL_BAG_POOL_H_
#define MAROVEL_MODEL_BAG_POOL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/ids.h"

namespace marovel {

// A distinct node and its count. Counts are 64-bit: fusions add weights up
// past 2^31. Packed to 4-byte alignment, 12 bytes rather than 16: entries
// are a large share of a net's memory, and a count on a 4-byte boundary
// reads no slower on x86-64 (the read and reduction phases measured the
// same). A count must be copied, never bound to a reference.
#pragma pack(push, 4)
struct BagEntry {
  NodeId node;
  uint64_t count;
};
#pragma pack(pop)
static_assert(sizeof(BagEntry) == 12 && alignof(BagEntry) == 4);

class BagPool {
 public:
  BagPool() = default;
  ~BagPool();
  BagPool(const BagPool&) = delete;
  BagPool& operator=(const BagPool&) = delete;

  static constexpr int kMaxLog2 = 40;
  // Blocks up to this size come from shared chunks of this size (6 MiB);
  // a larger block is a chunk of its own, kept on its free list once
  // given back.
  static constexpr int kChunkLog2 = 19;
  // Blocks this size or larger merge with their buddies; smaller ones,
  // which bags of a few ids outgrow and take again all the time, stay as
  // they are given back, at the cost of a list push and pop.
  static constexpr int kMergeLog2 = 4;

  // A block of at least 2^log2 entries, with contents undefined.
  BagEntry* take(int log2);
  // Gives back a block that take(log2) gave.
  void give(BagEntry* block, int log2);

  // Entries' worth of memory asked of the system so far.
  size_t reserved() const { return reserved_; }

 private:
  // The smallest block: two entries, room for a free block's links.
  static constexpr int kMinLog2 = 1;
  // A free block's first bytes link it into the list of its size; blocks
  // are only as aligned as the entries are.
#pragma pack(push, 4)
  struct FreeBlock {
    FreeBlock* next;
    FreeBlock* prev;  // only in blocks that merge, as is their size
    int32_t log2;
  };
#pragma pack(pop)
  static_assert(alignof(FreeBlock) <= alignof(BagEntry));
  static_assert(sizeof(FreeBlock) <= sizeof(BagEntry) << kMinLog2);

  // A shared chunk: its entries and a bit per unit of 2^kMinLog2 entries,
  // set where a free block that may merge starts.
  struct Chunk {
    BagEntry* base = nullptr;
    std::unique_ptr<uint64_t[]> free_starts;

    // The mark of the block `at` entries from `base`, a multiple of
    // 2^kMinLog2: the word that holds it and its bit there.
    uint64_t& word(size_t at) const {
      return free_starts[(at >> kMinLog2) / 64];
    }
    static uint64_t bit(size_t at) {
      return uint64_t{1} << ((at >> kMinLog2) % 64);
    }
  };
  static constexpr size_t kChunkEntries = size_t{1} << kChunkLog2;
  static constexpr size_t kUnits = kChunkEntries >> kMinLog2;

  static int order_of(int log2) { return log2 < kMinLog2 ? kMinLog2 : log2; }
  static bool merges(int log2) {
    return log2 >= kMergeLog2 && log2 <= kChunkLog2;
  }
  // The chunk that holds `block`. REQUIRES: a shared chunk does.
  Chunk& chunk_of(const BagEntry* block);
  // A block from the newest chunk's uncarved end, aligned to its size;
  // what the alignment skips goes to the free lists. nullptr if it does
  // not fit.
  BagEntry* carve(int log2);
  // Puts the entries [from, to) of `chunk`, both ends multiples of
  // 2^kMinLog2, on the free lists as the largest aligned blocks they hold.
  void free_range(Chunk& chunk, size_t from, size_t to);
  // Links a free block of 2^log2 entries into its list; one that merges
  // is marked in `chunk`, which holds it.
  void push_free(Chunk* chunk, BagEntry* block, int log2);
  // Unlinks a free block; one that merges loses its mark in `chunk`.
  void pop_free(Chunk* chunk, BagEntry* block, int log2);

  std::array<FreeBlock*, kMaxLog2 + 1> free_{};
  std::vector<Chunk> chunks_;  // by base address
  // The newest chunk, carved from the front: beyond `carved_` entries it
  // was never touched and holds no free block.
  BagEntry* newest_ = nullptr;
  size_t carved_ = kChunkEntries;
  std::vector<std::pair<void*, size_t>> own_chunks_;  // blocks above a chunk
  size_t reserved_ = 0;
};

}  // namespace marovel

#endif  // MAROVEL_MODEL_BAG_POOL_H_
