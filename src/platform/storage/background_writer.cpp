#include "platform/storage/background_writer.hpp"

#include <algorithm>
#include <utility>

#include "platform/storage/files.hpp"

namespace sd::files {

BackgroundWriter& BackgroundWriter::instance() {
  static BackgroundWriter writer;
  return writer;
}

void BackgroundWriter::finish(const Job& job) {
  Outcome o;
  o.ok = write_atomic(job.path, job.bytes, &o.error);
  if (!o.ok) o.bytes = job.bytes;
#if !defined(__wasi__)
  std::lock_guard<std::mutex> lock(mutex_);
#endif
  // An outcome not yet taken is replaced by the newer one for the same path.
  outcomes_[job.path] = std::move(o);
}

bool BackgroundWriter::take_outcome(const std::string& path, Outcome& out) {
#if !defined(__wasi__)
  std::lock_guard<std::mutex> lock(mutex_);
#endif
  const auto it = outcomes_.find(path);
  if (it == outcomes_.end()) return false;
  out = std::move(it->second);
  outcomes_.erase(it);
  return true;
}

bool BackgroundWriter::busy_locked(const std::string& path) const {
  return writing_ == path || std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
}

#if defined(__wasi__)
// No threads: every write is made at once, on the caller's thread.
BackgroundWriter::~BackgroundWriter() = default;
void BackgroundWriter::set_enabled(bool) {}
bool BackgroundWriter::enabled() const { return false; }
void BackgroundWriter::submit(const std::string& path, std::string bytes) { finish({path, std::move(bytes)}); }
void BackgroundWriter::submit_swapping(const std::string& path, std::string& bytes) {
  finish({path, bytes});
  bytes.clear();
}
void BackgroundWriter::queue_locked(const std::string&, std::string&) {}
bool BackgroundWriter::busy(const std::string&) const { return false; }
void BackgroundWriter::drain() {}
void BackgroundWriter::drain_if_busy(const std::string&) {}
void BackgroundWriter::run() {}
#else

BackgroundWriter::~BackgroundWriter() {
  drain();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::set_enabled(bool on) {
  // This must come before the lock below, since drain takes the same non-recursive mutex.
  if (!on) drain();
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_ = on;
}

bool BackgroundWriter::enabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

void BackgroundWriter::queue_locked(const std::string& path, std::string& bytes) {
  // Only the last job may take the newer content: a write of this path further ahead keeps
  // its bytes, so that no file lands before a write of another file queued before it.
  if (!queue_.empty() && queue_.back().path == path) {
    queue_.back().bytes.swap(bytes);
    return;
  }
  if (queue_.capacity() < kKeptJobs) queue_.reserve(kKeptJobs);
  if (spare_.capacity() < kKeptJobs) spare_.reserve(kKeptJobs);
  Job job;
  if (!spare_.empty()) {
    job = std::move(spare_.back());
    spare_.pop_back();
  }
  job.path.assign(path);  // into the spare's storage
  job.bytes.swap(bytes);  // the caller gets the spare's buffer
  queue_.push_back(std::move(job));
}

void BackgroundWriter::submit(const std::string& path, std::string bytes) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (enabled_) {
      queue_locked(path, bytes);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      lock.unlock();
      wake_.notify_one();
      return;
    }
  }
  finish({path, std::move(bytes)});
}

void BackgroundWriter::submit_swapping(const std::string& path, std::string& bytes) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (enabled_) {
      const std::size_t size = bytes.size();
      queue_locked(path, bytes);
      bytes.clear();
      // With no spare yet (the first writes), the next content of about this size gets its room
      // now, with this save, rather than with a later one.
      if (bytes.capacity() < size) bytes.reserve(size);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      lock.unlock();
      wake_.notify_one();
      return;
    }
  }
  finish({path, bytes});
  bytes.clear();
}

bool BackgroundWriter::busy(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_locked(path);
}

void BackgroundWriter::drain_if_busy(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !busy_locked(path); });
}

void BackgroundWriter::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && writing_.empty(); });
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    Job job = std::move(queue_.front());
    queue_.erase(queue_.begin());
    writing_ = job.path;
    lock.unlock();
    finish(job);
    lock.lock();
    writing_.clear();
    if (spare_.size() < kKeptJobs) spare_.push_back(std::move(job));
    idle_.notify_all();
  }
}

#endif

}  // namespace sd::files
