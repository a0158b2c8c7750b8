#include "platform/app/huge_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__wasi__)
#define SD_HUGE_PAGES 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sd {

bool heap_on_huge_pages(std::size_t room) {
#if defined(SD_HUGE_PAGES)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (room < kHuge || room > (std::size_t{1} << 30)) return false;
  // The heap grows by the whole room at its next growth, and is not trimmed back below it, so the
  // pages stay whole. The growth is forced here with one small allocation.
  if (mallopt(M_TOP_PAD, static_cast<int>(room)) == 0) return false;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(room));
  char* const start = static_cast<char*>(sbrk(0));
  const auto before = reinterpret_cast<std::uintptr_t>(start);
  // Small blocks (heap blocks, below the mapping threshold) until the heap has grown.
  void* probes[64] = {};
  std::uintptr_t after = before;
  for (std::size_t k = 0; k < 64 && after == before; ++k) {
    probes[k] = std::malloc(std::size_t{32} * 1024);
    after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  }
  for (void* p : probes) std::free(p);
  if (after <= before) return false;
  // Only whole huge pages can be backed by one. Their start is reached from the pointer to the
  // heap's old end, moved up to the first page boundary.
  const std::uintptr_t lo = (before + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t hi = after & ~(kHuge - 1);
  if (hi <= lo) return false;
  return madvise(start + (lo - before), hi - lo, MADV_HUGEPAGE) == 0;
#else
  (void)room;
  return false;
#endif
}

}  // namespace sd
