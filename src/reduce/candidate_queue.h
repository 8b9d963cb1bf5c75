// A set of node ids that gives out its smallest member, for the match index:
// a bit per id, and above those bits levels of summary bits, one per 64-bit
// word of the level below that is not zero, up to a single word. Inserting
// and erasing set or clear a bit and, when a word fills or empties, one bit
// per level above; the smallest member is found by walking down from the
// top word, one word per level. A million ids take 125 KiB of bits and 2 KiB
// of summary, which stay in the cache, where a heap of them would not.
// Nothing is allocated after construction.
#ifndef MAROVEL_REDUCE_CANDIDATE_QUEUE_H_
#define MAROVEL_REDUCE_CANDIDATE_QUEUE_H_

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/ids.h"

namespace marovel {

class CandidateQueue {
 public:
  // Ids below `names` may be members.
  explicit CandidateQueue(size_t names = 0);

  void insert(NameId id) {
    assert(id < names_);
    size_t at = id;
    for (std::vector<uint64_t>& level : levels_) {
      uint64_t& word = level[at / 64];
      const uint64_t bit = uint64_t{1} << (at % 64);
      if (word & bit) return;  // already set: so is every bit above
      const bool was_empty = word == 0;
      word |= bit;
      if (&level == &levels_.front()) ++size_;
      if (!was_empty) return;
      at /= 64;
    }
  }
  void erase(NameId id) {
    assert(id < names_);
    size_t at = id;
    for (std::vector<uint64_t>& level : levels_) {
      uint64_t& word = level[at / 64];
      const uint64_t bit = uint64_t{1} << (at % 64);
      if (!(word & bit)) return;
      word &= ~bit;
      if (&level == &levels_.front()) --size_;
      if (word != 0) return;
      at /= 64;
    }
  }
  bool contains(NameId id) const {
    assert(id < names_);
    return levels_.front()[id / 64] >> (id % 64) & 1;
  }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  // The smallest member above `id`, or none: what smallest() gives once
  // the members up to `id` are gone.
  std::optional<NameId> next_after(NameId id) const;

  // REQUIRES: !empty().
  NameId smallest() const {
    assert(!empty());
    return descend(levels_.size(), 0);
  }

 private:
  // The smallest member under bit `at` of level `level`, a set bit; from
  // the level above the top (levels_.size(), bit 0), the smallest of all.
  // One word per level on the way down.
  NameId descend(size_t level, size_t at) const {
    while (level-- > 0) {
      const uint64_t word = levels_[level][at];
      assert(word != 0);
      at = at * 64 + static_cast<size_t>(std::countr_zero(word));
    }
    assert(at < names_);
    return static_cast<NameId>(at);
  }

  size_t names_ = 0;
  // levels_[0] holds a bit per id; each level above, a bit per word of the
  // one below, set when that word is not zero; the last is one word.
  std::vector<std::vector<uint64_t>> levels_;
  size_t size_ = 0;
};

}  // namespace marovel

#endif  // MAROVEL_REDUCE_CANDIDATE_QUEUE_H_
