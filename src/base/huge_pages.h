// Backing large blocks of fresh memory with huge pages. A block touched a
// page at a time costs the kernel one fault per 4 KiB page, a few
// microseconds each on a virtual machine; backed by 2 MiB pages it costs
// one per 2 MiB. Where the kernel hands out huge pages only to memory
// advised so (transparent huge pages set to "madvise", the usual default),
// nothing gets them unless asked. The programs' allocation function
// (program_new.cc) asks for every large block; builds with
// MAROVEL_HUGE_PAGES set to 0 leave it out, to measure what it gains.
#ifndef MAROVEL_BASE_HUGE_PAGES_H_
#define MAROVEL_BASE_HUGE_PAGES_H_

#include <cstddef>
#include <cstdint>

namespace marovel {

// The size of a huge page, which the blocks are aligned to.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// The huge-page-aligned stretch that lies wholly inside [start, start +
// size), as offsets from `start`: {0, 0} when there is none. Memory outside
// the block may belong to others, so it is never advised.
struct AlignedStretch {
  std::size_t begin = 0;
  std::size_t end = 0;
};
AlignedStretch huge_page_stretch(std::uintptr_t start, std::size_t size);

// Asks the kernel to back the stretch of [start, start + size) that
// huge_page_stretch finds with huge pages when it is first touched. Memory
// already touched keeps its pages. Returns whether anything was advised;
// a refusal (an old kernel, huge pages turned off) changes nothing else.
bool advise_huge_pages(void* start, std::size_t size);

// A block of at least `size` bytes that starts on a huge-page boundary and
// runs to one, advised as above, so that none of it is left to small
// pages; nullptr when memory is short. `free` gives it back. The rounding
// up costs less than a huge page per block, resident once the block's end
// is touched.
// REQUIRES: size >= kHugePageSize.
void* allocate_on_huge_pages(std::size_t size);

}  // namespace marovel

#endif  // MAROVEL_BASE_HUGE_PAGES_H_
