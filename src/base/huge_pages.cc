/*
 * Keeps huge-page advice inside the caller's block, and makes blocks that qualify for it whole.
 * allocate_on_huge_pages aligns and rounds a block to huge pages, then hands it to
 * advise_huge_pages, which advises only the aligned part that huge_page_stretch finds.
 */
#include "base/huge_pages.h"

#include <cassert>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace marovel {

AlignedStretch huge_page_stretch(std::uintptr_t start, std::size_t size) {
  const std::uintptr_t mask = kHugePageSize - 1;
  // These guards keep start + size and start + mask from wrapping past UINTPTR_MAX.
  if (size > UINTPTR_MAX - start || start > UINTPTR_MAX - mask) return {};
  const std::uintptr_t first = (start + mask) & ~mask;
  const std::uintptr_t last = (start + size) & ~mask;
  if (first >= last) return {};
  return {first - start, last - start};
}

bool advise_huge_pages(void* start, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const AlignedStretch stretch =
      huge_page_stretch(reinterpret_cast<std::uintptr_t>(start), size);
  if (stretch.begin == stretch.end) return false;
  return madvise(static_cast<char*>(start) + stretch.begin,
                 stretch.end - stretch.begin, MADV_HUGEPAGE) == 0;
#else
  (void)start;
  (void)size;
  return false;
#endif
}

void* allocate_on_huge_pages(std::size_t size) {
  assert(size >= kHugePageSize);
  if (size > SIZE_MAX - (kHugePageSize - 1)) return nullptr;
  // A size of one huge page plus one byte rounds up to two huge pages.
  const std::size_t rounded = (size + kHugePageSize - 1) & ~(kHugePageSize - 1);
  void* block = nullptr;
  if (posix_memalign(&block, kHugePageSize, rounded) != 0) return nullptr;
  advise_huge_pages(block, rounded);
  return block;
}

}  // namespace marovel
