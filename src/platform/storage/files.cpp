#include "platform/storage/files.hpp"

#include <cerrno>
#include <charconv>
#if !defined(__wasi__)
#include <csignal>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/folders.hpp"

namespace sd::files {

void (*before_rename_hook)(const std::string&) = nullptr;

namespace {

// Opening a path that is a symbolic link fails instead of following it.
#if defined(O_NOFOLLOW)
constexpr int kNoFollow = O_NOFOLLOW;
#else
constexpr int kNoFollow = 0;  // no such flag: the lstat tests below still refuse links
#endif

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
  long long kill_at = 0;  // SIGKILL just before this step (1-based, counted over the run)
  int error = 0;          // errno injected into the writes numbered from..to
  long long from = 0, to = 0;
  std::string log;  // every completed write is appended here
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

// A whole number of 1 or more, as a step or a write number.
bool positive_number(std::string_view text, long long& out) {
  long long n = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || p != text.data() + text.size() || text.empty() || n < 1) return false;
  out = n;
  return true;
}

// The plan of `text`; a plan that is not active, with the reason in `error`, for an item it does
// not know, a value it cannot take or a range that holds no write.
FaultPlan parse_fault_plan(std::string_view text, std::string& error) {
  FaultPlan plan;
  error.clear();
  if (text.empty()) return plan;
  std::string_view rest(text);
  while (!rest.empty() && error.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const std::size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
    const std::string shown(item);
    if (eq == std::string_view::npos)
      error = "'" + shown + "' is not key=value";
    else if (key == "kill") {
      if (!positive_number(value, plan.kill_at))
        error = "kill needs a step number of 1 or more, not '" + std::string(value) + "'";
    } else if (key == "error") {
      plan.error = errno_named(value);
      if (!plan.error)
        error = "error needs one of ENOSPC, EDQUOT, EIO, EROFS, EACCES, not '" + std::string(value) + "'";
    } else if (key == "from") {
      if (!positive_number(value, plan.from))
        error = "from needs a write number of 1 or more, not '" + std::string(value) + "'";
    } else if (key == "to") {
      if (!positive_number(value, plan.to))
        error = "to needs a write number of 1 or more, not '" + std::string(value) + "'";
    } else if (key == "log") {
      plan.log = std::string(value);
      if (plan.log.empty()) error = "log needs a file";
    } else {
      error = "unknown item '" + shown + "' (kill, error, from, to, log)";
    }
  }
  if (error.empty() && !plan.error && (plan.from || plan.to)) error = "from and to go with error=E";
  if (error.empty() && plan.from && plan.to && plan.to < plan.from) error = "to is before from";
  if (!error.empty()) return FaultPlan{};
  if (plan.error && plan.from <= 0) plan.from = 1;
  plan.active = true;
  return plan;
}

FaultPlan read_fault_plan() {
  const char* env = std::getenv("STARDRIFT_STORAGE_FAULT");
  std::string error;
  FaultPlan plan = parse_fault_plan(env ? env : "", error);
  if (!error.empty())
    std::fprintf(stderr, "stardrift: error: STARDRIFT_STORAGE_FAULT=%s is refused: %s; no fault is injected\n", env,
                 error.c_str());
  else if (plan.active)
    std::fprintf(stderr, "stardrift: note: storage fault plan: %s\n", env);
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

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

ReadResult read(const std::string& path, std::size_t max_bytes, Links links) {
  ReadResult r;
  auto failed = [&r](ReadFailure why, std::string text) {
    r.status = ReadStatus::Error;
    r.failure = why;
    r.error = std::move(text);
    r.bytes.clear();
    return r;
  };
  const bool refuse_links = links == Links::Refuse;
  if (refuse_links && is_link(path)) return failed(ReadFailure::NotAFile, path + " is a symbolic link");
  // Non-blocking, so that opening a pipe with no writer returns at once (it is then refused as
  // not a file); for a regular file the flag changes nothing.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (refuse_links ? kNoFollow : 0)));
  if (fd.get() < 0) {
    if (errno == ENOENT) return r;  // Missing
    if (refuse_links && errno == ELOOP) return failed(ReadFailure::NotAFile, path + " is a symbolic link");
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

std::string fault_plan_problem() {
  const char* env = std::getenv("STARDRIFT_STORAGE_FAULT");
  if (!env) return {};  // no plan: nothing to refuse
  std::string error;
  parse_fault_plan(env, error);
  return error.empty() ? std::string{} : "STARDRIFT_STORAGE_FAULT=" + std::string(env) + " is refused: " + error;
}

bool fault_plan_logs_writes() { return fault_plan().active && !fault_plan().log.empty(); }

bool set_fault_plan(std::string_view text, std::string* error) {
  std::string why;
  fault_plan() = parse_fault_plan(text, why);
  if (error) *error = why;
  return why.empty();
}

std::string temporary_of(const std::string& path) { return path + ".tmp"; }

bool remove_stale_temporary(const std::string& path) {
  const std::string temp = temporary_of(path);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0) return false;
  // remove_tree unlinks a link itself and empties a folder without following links in it.
  return folders::remove_tree(temp);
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
  if (is_link(path)) {
    if (error) *error = path + " is a symbolic link; it is not written through or replaced";
    return false;
  }
  // A read-only folder or a refused permission stops the write before anything is created.
  const bool refuse_create = injected == EROFS || injected == EACCES;
  // Whatever stands at the temporary name goes first; the file is then made new, and the open
  // fails rather than write through a link or into a file someone else placed there meanwhile.
  if (!refuse_create) remove_stale_temporary(path);
  Fd fd(refuse_create ? (errno = injected, -1)
                      : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kNoFollow | O_CLOEXEC, 0644));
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
