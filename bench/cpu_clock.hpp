// The calling thread's processor time. Frame figures are taken on it, not on the wall clock: on a
// shared machine the wall clock also counts the time other processes hold the processor, which says
// nothing about what a frame costs.
#pragma once

#include <sys/resource.h>
#include <time.h>

namespace sd::bench {

inline double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Processor time of the whole process (every thread, user and system), in seconds: what the
// process costs a core over a stretch of wall time.
inline double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto sec = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

}  // namespace sd::bench
