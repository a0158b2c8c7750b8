#include "platform/core/sequence.hpp"

#include <array>
#include <new>
#include <vector>

namespace sd {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer frames come straight from the heap, so a use after free is caught.
void* Sequence::promise_type::operator new(std::size_t size) { return ::operator new(size); }
void Sequence::promise_type::operator delete(void* p, std::size_t) { ::operator delete(p); }
#else
namespace {

// Free lists of coroutine frames by size class (64-byte steps up to 4 KiB). Frames are reused
// for the rest of the run, so steady-state sequences allocate nothing.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;

// A size class that runs out makes this many frames at once, so that a new peak of sequences
// running together costs its allocations in one frame and leaves room for the next peaks: a
// steady game reaches its peaks early, and its later frames take frames from the lists.
constexpr std::size_t kBatch = 32;

struct FramePool {
  std::array<std::vector<void*>, kClasses> free;
  std::array<std::size_t, kClasses> made{};  // frames of each class made so far
  FramePool() {
    for (auto& list : free) list.reserve(256);  // giving a frame back allocates nothing
  }
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};

FramePool& pool() {
  static FramePool p;
  return p;
}

std::size_t size_class(std::size_t size) { return (size + kStep - 1) / kStep; }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = size_class(size);
  if (c < kClasses) {
    FramePool& fp = pool();
    auto& list = fp.free[c];
    if (list.empty()) {
      // Room for every frame of the class to come back without the list growing then.
      fp.made[c] += kBatch;
      if (list.capacity() < fp.made[c]) list.reserve(fp.made[c]);
      for (std::size_t k = 0; k < kBatch; ++k) list.push_back(::operator new(kStep* c));
    }
    void* p = list.back();
    list.pop_back();
    return p;
  }
  return ::operator new(size);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) {
  const std::size_t c = size_class(size);
  if (c < kClasses) {
    pool().free[c].push_back(p);
    return;
  }
  ::operator delete(p);
}
#endif

}  // namespace sd
