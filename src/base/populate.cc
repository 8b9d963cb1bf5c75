#include "base/populate.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace marovel {

void populate(const void* start, std::size_t size) {
#if MAROVEL_POPULATE && defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static_assert(sizeof(std::uintptr_t) == sizeof(void*));
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || size == 0) return;
  const std::uintptr_t page = static_cast<std::uintptr_t>(page_size);
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  if (size > UINTPTR_MAX - begin || begin > UINTPTR_MAX - (page - 1)) return;
  // Only whole pages of the range: the ones it shares with its neighbours
  // may belong to memory that is not the caller's.
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + size) & ~(page - 1);
  if (first >= last) return;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace marovel
