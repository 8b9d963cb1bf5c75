// The allocation function of marovel's own programs, linked into each of
// them and into no library: a library leaves its host's allocator alone.
// It is the standard one with one rule added: a block of a huge page or
// more is placed on huge pages (base/huge_pages.h), so that the big arrays
// of a run (names, nodes, arcs, the input's text) fault once per 2 MiB
// instead of once per 4 KiB. The standard library's other forms of `new`
// (arrays, no-throw) come here; every `delete` frees with `free`.
//
// Left out of sanitized builds, whose runtime supplies its own `new` and
// checks that each block is freed by the form that made it, and of builds
// with MAROVEL_HUGE_PAGES set to 0.
#include "base/switches.h"

#if MAROVEL_HUGE_PAGES && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)

#include <cstdlib>
#include <new>

#include "base/huge_pages.h"

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    void* block = size >= marovel::kHugePageSize
                      ? marovel::allocate_on_huge_pages(size)
                      : std::malloc(size);
    if (block != nullptr) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

#endif
