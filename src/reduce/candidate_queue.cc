#include "reduce/candidate_queue.h"

namespace marovel {

CandidateQueue::CandidateQueue(size_t names) : names_(names) {
  // At least one level, so that a queue of no ids is empty like any other;
  // levels are added until one word covers the level below.
  size_t bits = names;
  do {
    const size_t words = (bits + 63) / 64;
    levels_.emplace_back(words == 0 ? 1 : words, 0);
    bits = words;
  } while (bits > 1);
}

std::optional<NameId> CandidateQueue::next_after(NameId id) const {
  // Up the levels until a word holds a set bit at or after `at`, the
  // position sought at that level; then down, one word per level.
  size_t at = size_t{id} + 1;
  size_t level = 0;
  for (;; ++level) {
    if (level == levels_.size()) return std::nullopt;
    const std::vector<uint64_t>& words = levels_[level];
    const size_t word = at / 64;
    if (word < words.size()) {
      const uint64_t bits = words[word] & (~uint64_t{0} << (at % 64));
      if (bits != 0) {
        at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        break;
      }
    }
    // Nothing left in this word: the next word not zero, as the level
    // above tells.
    at = word + 1;
  }
  return descend(level, at);
}

}  // namespace marovel
