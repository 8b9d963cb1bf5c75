#include "model/bag_pool.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

namespace marovel {

BagPool::~BagPool() {
  for (const Chunk& chunk : chunks_)
    ::operator delete(chunk.base, kChunkEntries * sizeof(BagEntry));
  for (const auto& [block, bytes] : own_chunks_)
    ::operator delete(block, bytes);
}

BagPool::Chunk& BagPool::chunk_of(const BagEntry* block) {
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), block,
      [](const BagEntry* b, const Chunk& chunk) { return b < chunk.base; });
  assert(after != chunks_.begin());
  Chunk& chunk = *(after - 1);
  assert(block >= chunk.base && block < chunk.base + kChunkEntries);
  return chunk;
}

void BagPool::push_free(Chunk* chunk, BagEntry* block, int log2) {
  FreeBlock* const free = reinterpret_cast<FreeBlock*>(block);
  free->next = free_[log2];
  free_[log2] = free;
  // Only blocks that merge leave their list from the middle, and need a
  // link back and a mark: the others' lists touch no block but the first.
  if (!merges(log2)) return;
  free->prev = nullptr;
  free->log2 = log2;
  if (free->next != nullptr) free->next->prev = free;
  const size_t at = static_cast<size_t>(block - chunk->base);
  chunk->word(at) |= Chunk::bit(at);
}

void BagPool::pop_free(Chunk* chunk, BagEntry* block, int log2) {
  FreeBlock* const free = reinterpret_cast<FreeBlock*>(block);
  if (!merges(log2)) {
    assert(free == free_[log2]);
    free_[log2] = free->next;
    return;
  }
  if (free->prev != nullptr) {
    free->prev->next = free->next;
  } else {
    free_[log2] = free->next;
  }
  if (free->next != nullptr) free->next->prev = free->prev;
  const size_t at = static_cast<size_t>(block - chunk->base);
  chunk->word(at) &= ~Chunk::bit(at);
}

void BagPool::free_range(Chunk& chunk, size_t from, size_t to) {
  while (from < to) {
    // The largest block that starts aligned at `from` and ends by `to`.
    const int log2 = std::min(std::countr_zero(from | kChunkEntries),
                              static_cast<int>(std::bit_width(to - from)) - 1);
    assert(log2 >= kMinLog2);
    push_free(&chunk, chunk.base + from, log2);
    from += size_t{1} << log2;
  }
}

BagEntry* BagPool::carve(int log2) {
  const size_t size = size_t{1} << log2;
  const size_t at = (carved_ + size - 1) & ~(size - 1);
  if (at + size > kChunkEntries) return nullptr;
  if (at > carved_) free_range(chunk_of(newest_), carved_, at);
  carved_ = at + size;
  return newest_ + at;
}

BagEntry* BagPool::take(int log2) {
  assert(log2 >= 0 && log2 <= kMaxLog2);
  log2 = order_of(log2);
  if (log2 > kChunkLog2) {
    if (FreeBlock* free = free_[log2]) {
      BagEntry* const block = reinterpret_cast<BagEntry*>(free);
      pop_free(nullptr, block, log2);
      return block;
    }
    const size_t bytes = sizeof(BagEntry) << log2;
    own_chunks_.reserve(own_chunks_.size() + 1);
    void* block = ::operator new(bytes);
    own_chunks_.emplace_back(block, bytes);
    reserved_ += size_t{1} << log2;
    return static_cast<BagEntry*>(block);
  }
  // The smallest free block that holds it, halved down to its size.
  for (int k = log2; k <= kChunkLog2; ++k) {
    FreeBlock* const free = free_[k];
    if (free == nullptr) continue;
    BagEntry* const block = reinterpret_cast<BagEntry*>(free);
    // Only blocks that merge need their chunk.
    Chunk* const chunk = merges(k) ? &chunk_of(block) : nullptr;
    pop_free(chunk, block, k);
    while (k > log2) {
      --k;
      push_free(chunk, block + (size_t{1} << k), k);
    }
    return block;
  }
  if (BagEntry* block = carve(log2)) return block;
  // The rest of the newest chunk goes to the free lists, so that nothing
  // is lost, and a fresh chunk starts. Should memory run out on the way,
  // the pool stays as it was, less the rest of that chunk.
  if (newest_ != nullptr) {
    free_range(chunk_of(newest_), carved_, kChunkEntries);
    carved_ = kChunkEntries;
  }
  chunks_.reserve(chunks_.size() + 1);
  Chunk chunk;
  chunk.free_starts.reset(new uint64_t[kUnits / 64]());
  chunk.base =
      static_cast<BagEntry*>(::operator new(kChunkEntries * sizeof(BagEntry)));
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), chunk.base,
      [](const BagEntry* b, const Chunk& c) { return b < c.base; });
  newest_ = chunk.base;
  carved_ = 0;
  chunks_.insert(after, std::move(chunk));
  reserved_ += kChunkEntries;
  return carve(log2);
}

void BagPool::give(BagEntry* block, int log2) {
  assert(log2 >= 0 && log2 <= kMaxLog2);
  log2 = order_of(log2);
  if (!merges(log2)) {
    push_free(nullptr, block, log2);
    return;
  }
  Chunk& chunk = chunk_of(block);
  size_t at = static_cast<size_t>(block - chunk.base);
  assert(at % (size_t{1} << log2) == 0);
  // While the buddy is a free block of the same size, the two are one.
  for (; log2 < kChunkLog2; ++log2) {
    const size_t buddy = at ^ (size_t{1} << log2);
    if (!(chunk.word(buddy) & Chunk::bit(buddy))) break;
    if (reinterpret_cast<FreeBlock*>(chunk.base + buddy)->log2 != log2) break;
    pop_free(&chunk, chunk.base + buddy, log2);
    at &= ~(size_t{1} << log2);
  }
  push_free(&chunk, chunk.base + at, log2);
}

}  // namespace marovel
