#include "platform/storage/files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  const std::string temp = temporary_of(path);
  auto fail = [&](std::string why) {
    ::unlink(temp.c_str());
    if (error) *error = std::move(why);
    return false;
  };
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    const int err = errno;
    if (error) *error = describe("cannot create", temp, err);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(describe("cannot write", temp, errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail(describe("cannot flush", temp, errno));
  if (!fd.close()) return fail(describe("cannot close", temp, errno));
  if (before_rename_hook) before_rename_hook(temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(describe("cannot replace", path, errno));
  // Make the rename itself durable. A folder that cannot be opened or flushed does not undo a
  // rename that has already happened, so this is best effort.
  Fd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace sd::files
