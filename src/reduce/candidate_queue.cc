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

}  // namespace marovel
