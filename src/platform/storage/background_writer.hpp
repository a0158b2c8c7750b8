// Durable whole-file writes off the frame. A write_atomic waits on the disk (two flushes), which
// on a phone's flash or a busy machine can take many frames' worth of time; the game hands its
// saves to this writer and goes on, and learns how each ended a frame or so later.
//
// One writer thread, started at the first write it is given, takes the queue in order, and the
// writes land in the order they were submitted: a save that writes one file and then another
// (a win: prefs.txt, then score.sk) finds them on the disk in that order after any kill. A write
// for the same path as the last job waiting (not yet begun) replaces that job's bytes: each is
// the whole file, so only the newer content needs to reach the disk, and nothing was queued
// between them. A write of a path with an older job further ahead is queued at the end. Every
// write is a files::write_atomic, so a kill at any moment leaves each file old or new.
//
// A job's storage is kept after its write (a few spare jobs), and the queue's room is kept ahead:
// a save handed over with submit_swapping allocates nothing on the caller's thread once the
// buffers have grown to the files' sizes.
//
// Switched off (the default, and always where there are no threads) every write happens at once
// on the caller's thread, and its outcome is there to take when submit returns: the owners of
// the files work the same way in both cases.
#pragma once

#include <map>
#include <string>
#include <vector>
#if !defined(__wasi__)
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace sd::files {

class BackgroundWriter {
public:
  struct Outcome {
    bool ok = false;
    std::string error;  // why, when not ok
    std::string bytes;  // what was to be written, when not ok: kept for a later attempt
  };

  // The process's writer. It outlives every world (a static), and finishes its queue when the
  // process ends normally.
  static BackgroundWriter& instance();
  ~BackgroundWriter();

  // On: writes go to the thread. Off: at once. Turning it off first finishes the queue.
  void set_enabled(bool on);
  bool enabled() const;

  // Queues the whole content of `path` (or writes it now when off).
  void submit(const std::string& path, std::string bytes);
  // The same write of the content of `bytes`; on return `bytes` is an empty buffer kept from an
  // earlier write (or empty with no storage), for the caller's next content.
  void submit_swapping(const std::string& path, std::string& bytes);
  // The outcome of the latest finished write of `path` that has not been taken yet.
  bool take_outcome(const std::string& path, Outcome& out);
  // A write of `path` waits or is under way.
  bool busy(const std::string& path) const;
  // Returns once every queued write has ended.
  void drain();
  // Returns once no write of `path` waits or is under way.
  void drain_if_busy(const std::string& path);

private:
  BackgroundWriter() = default;
  struct Job {
    std::string path;
    std::string bytes;
  };
  void run();
  bool busy_locked(const std::string& path) const;
  void finish(const Job& job);  // writes and records the outcome; the lock is not held
  // Queues a job for `path` whose bytes are swapped with `bytes`; the lock is held.
  void queue_locked(const std::string& path, std::string& bytes);

  static constexpr std::size_t kKeptJobs = 8;  // room kept ahead in the queue and spare jobs kept
  std::vector<Job> queue_;                     // oldest first
  std::vector<Job> spare_;                     // finished jobs whose storage the next ones reuse
  std::map<std::string, Outcome> outcomes_;
  std::string writing_;  // the path under way; empty when none
  bool enabled_ = false, stopping_ = false;
#if !defined(__wasi__)
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::thread thread_;
#endif
};

}  // namespace sd::files
