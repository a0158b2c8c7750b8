// The calling thread's processor time. Frame figures are taken on it, not on the wall clock: on a
// shared machine the wall clock also counts the time other processes hold the processor, which says
// nothing about what a frame costs.
#pragma once

#include <time.h>

namespace sd::bench {

inline double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace sd::bench
