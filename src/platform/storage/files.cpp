#include "platform/storage/files.hpp"

#include <cerrno>
#if !defined(__wasi__)
#include <csignal>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd::files {

void (*before_rename_hook)(const std::string&) = nullptr;

namespace {

std::string describe(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result (a failed close can mean lost data on some filesystems).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

// The fault plan of STARDRIFT_STORAGE_FAULT (see files.hpp), read once. Without the variable
// every check below is one test of a flag.
struct FaultPlan {
  bool active = false;
  long long kill_at = 0;   // SIGKILL just before this step (1-based, counted over the run)
  int error = 0;           // errno injected into the writes numbered from..to
  long long from = 0, to = 0;
  std::string log;         // every completed write is appended here
  long long steps = 0, writes = 0;
};

int errno_named(std::string_view name) {
  if (name == "ENOSPC") return ENOSPC;
  if (name == "EROFS") return EROFS;
  if (name == "EACCES") return EACCES;
  if (name == "EIO") return EIO;
  if (name == "EDQUOT") return EDQUOT;
  return 0;
}

FaultPlan read_fault_plan() {
  FaultPlan plan;
  const char* env = std::getenv("STARDRIFT_STORAGE_FAULT");
  if (!env || !*env) return plan;
  std::string_view rest(env);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = item.substr(0, eq);
    const std::string value(item.substr(eq + 1));
    if (key == "kill") plan.kill_at = std::atoll(value.c_str());
    else if (key == "error") plan.error = errno_named(value);
    else if (key == "from") plan.from = std::atoll(value.c_str());
    else if (key == "to") plan.to = std::atoll(value.c_str());
    else if (key == "log") plan.log = value;
  }
  if (plan.error && plan.from <= 0) plan.from = 1;
  plan.active = true;
  std::fprintf(stderr, "[note] storage fault plan: %s\n", env);
  return plan;
}

FaultPlan& fault_plan() {
  static FaultPlan plan = read_fault_plan();
  return plan;
}

// One step of write_atomic: the plan may end the process here.
void step(FaultPlan& plan) {
  if (!plan.active) return;
#if defined(__wasi__)
  if (++plan.steps == plan.kill_at) std::_Exit(137);  // no signals there: the nearest to a kill
#else
  if (++plan.steps == plan.kill_at) ::kill(::getpid(), SIGKILL);
#endif
}

// The errno this write must fail with (0: none).
int injected_error(const FaultPlan& plan) {
  if (!plan.active || !plan.error || plan.writes < plan.from) return 0;
  if (plan.to > 0 && plan.writes > plan.to) return 0;
  return plan.error;
}

void log_write(const FaultPlan& plan, const std::string& path, std::string_view bytes) {
  if (!plan.active || plan.log.empty()) return;
  if (FILE* f = std::fopen(plan.log.c_str(), "ab")) {
    std::fprintf(f, "%s\n%zu\n", path.c_str(), bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

ReadResult read(const std::string& path, std::size_t max_bytes) {
  ReadResult r;
  auto failed = [&r](ReadFailure why, std::string text) {
    r.status = ReadStatus::Error;
    r.failure = why;
    r.error = std::move(text);
    r.bytes.clear();
    return r;
  };
  // Non-blocking, so that opening a pipe with no writer returns at once (it is then refused as
  // not a file); for a regular file the flag changes nothing.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return r;  // Missing
    return failed(ReadFailure::System, describe("cannot open", path, errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failed(ReadFailure::System, describe("cannot inspect", path, errno));
  if (!S_ISREG(st.st_mode)) return failed(ReadFailure::NotAFile, path + " is not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > max_bytes)
    return failed(ReadFailure::TooLarge, path + " is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                                             std::to_string(max_bytes) + ")");
  // The size is only a hint (the file may grow while it is read): read to the end, but never
  // keep more than the bound.
  r.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(ReadFailure::System, describe("cannot read", path, errno));
    }
    if (r.bytes.size() + static_cast<std::size_t>(n) > max_bytes)
      return failed(ReadFailure::TooLarge, path + " is too large (more than " + std::to_string(max_bytes) + " bytes)");
    r.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  r.status = ReadStatus::Ok;
  return r;
}

std::string temporary_of(const std::string& path) { return path + ".tmp"; }

bool remove_stale_temporary(const std::string& path) {
  const std::string temp = temporary_of(path);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(temp.c_str()) == 0;
}

bool write_atomic(const std::string& path, std::string_view bytes, std::string* error) {
  FaultPlan& plan = fault_plan();
  if (plan.active) ++plan.writes;
  const int injected = injected_error(plan);
  const std::string temp = temporary_of(path);
  auto fail = [&](std::string why) {
    ::unlink(temp.c_str());
    if (error) *error = std::move(why);
    return false;
  };
  step(plan);
  // A read-only folder or a refused permission stops the write before anything is created.
  const bool refuse_create = injected == EROFS || injected == EACCES;
  Fd fd(refuse_create ? (errno = injected, -1) : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    const int err = errno;
    if (error) *error = describe("cannot create", temp, err);
    return false;
  }
  step(plan);
  std::size_t done = 0;
  // A full disk (or another injected error) takes half of the bytes, then refuses the rest.
  const std::size_t room = injected ? bytes.size() / 2 : bytes.size();
  while (done < bytes.size()) {
    if (done >= room) return fail(describe("cannot write", temp, injected));
    const ssize_t n = ::write(fd.get(), bytes.data() + done, room - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(describe("cannot write", temp, errno));
    }
    done += static_cast<std::size_t>(n);
  }
  step(plan);
  if (::fsync(fd.get()) != 0) return fail(describe("cannot flush", temp, errno));
  step(plan);
  if (!fd.close()) return fail(describe("cannot close", temp, errno));
  if (before_rename_hook) before_rename_hook(temp);
  step(plan);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(describe("cannot replace", path, errno));
  // Make the rename itself durable. A folder that cannot be opened or flushed does not undo a
  // rename that has already happened, so this is best effort.
  step(plan);
  Fd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  log_write(plan, path, bytes);
  return true;
}

}  // namespace sd::files
