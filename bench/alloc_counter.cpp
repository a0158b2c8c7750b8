#include "alloc_counter.hpp"

#include <cstdlib>
#include <new>

// Every heap allocation of the program is counted where the C library makes it: malloc, calloc
// and realloc are replaced by counting ones that hand over to the library's own, so the count
// also holds what C code (the physics library, the C++ library's own buffers) asks for, not only
// operator new, which goes through malloc.
// The C library's own allocator, under the names it exports for a replacement to call.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t n);
void* __libc_realloc(void* p, std::size_t n);
void __libc_free(void* p);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {
// Per thread: a frame's count is the game thread's own, whatever the file writer's thread or
// another does meanwhile.
thread_local std::size_t t_allocs = 0;
}  // namespace

namespace sd::bench {
std::size_t allocation_count() { return t_allocs; }
}  // namespace sd::bench

extern "C" {
void* malloc(std::size_t n) {
  ++t_allocs;
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  ++t_allocs;
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
  ++t_allocs;
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
