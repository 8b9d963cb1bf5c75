// Faulting fresh memory in ahead of its use, on a core that has time for
// it. The first touch of a page costs a fault and the clearing of the page,
// and on a virtual machine, whose host backs the page only then, more than
// what is written there afterwards: a core that would wait anyway (the
// model's builder while the parse reads the lists of names) takes that cost
// off the core that fills the memory later. Builds with MAROVEL_POPULATE
// set to 0 leave it out, to measure what it gains.
#ifndef MAROVEL_BASE_POPULATE_H_
#define MAROVEL_BASE_POPULATE_H_

#include <cstddef>
#include <vector>

#include "base/switches.h"

namespace marovel {

// Whether populate() does anything in this build.
inline constexpr bool kPopulates = MAROVEL_POPULATE != 0;

// Asks the kernel to back the pages that lie wholly inside [start, start +
// size) now, as a first write would, without writing a byte: a hint, which
// changes no content and fails silently (an old kernel, another system).
void populate(const void* start, std::size_t size);

// Populates the room of `v` for `count` more elements after the first
// `*populated`, as far as its capacity goes, and counts them in
// `*populated`. The room past size() holds no elements: only its pages are
// asked for.
template <typename T>
void populate_room(const std::vector<T>& v, std::size_t count,
                   std::size_t* populated) {
  if (*populated >= v.capacity()) return;
  if (count > v.capacity() - *populated) count = v.capacity() - *populated;
  populate(v.data() + *populated, count * sizeof(T));
  *populated += count;
}

}  // namespace marovel

#endif  // MAROVEL_BASE_POPULATE_H_
