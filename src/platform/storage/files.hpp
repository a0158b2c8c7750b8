// Whole-file reads with a size bound, and writes that a crash cannot tear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sd::files {

enum class ReadStatus { Ok, Missing, Error };

// Why a read is an Error. Only System can pass by itself (a later read may work); the other two
// are properties of what is at the path.
enum class ReadFailure {
  None,
  System,    // the system could not open or read it: permission, too many open files, I/O error
  NotAFile,  // a folder, a device, a pipe: never read (a pipe with no writer does not hang the read);
             // with Links::Refuse, a symbolic link too
  TooLarge,  // over the bound: never read into memory
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  ReadFailure failure = ReadFailure::None;  // for Error
  std::string bytes;                        // the whole file when Ok
  std::string error;                        // why, when Error
};

// Whether a symbolic link at the path is read through (assets may be links) or refused (a save
// file that is a link would make the game read, and then replace, what lies elsewhere).
enum class Links { Follow, Refuse };

// Reads the whole file. A file larger than `max_bytes` is an Error (nothing larger is read into
// memory), as is a path that exists but cannot be opened or read, and, with Links::Refuse, a
// path that is itself a symbolic link (NotAFile).
ReadResult read(const std::string& path, std::size_t max_bytes, Links links = Links::Follow);

// Whether the path itself is a symbolic link (its target is not looked at).
bool is_link(const std::string& path);

// The temporary file that write_atomic(path, ...) writes before it renames it over `path`.
std::string temporary_of(const std::string& path);

// Removes whatever stands at the temporary name of `path`: a file an interrupted write_atomic
// left behind (the process was killed before the rename), or anything else put there (a link,
// which is removed and not followed, a folder with what it holds, a pipe). True when something
// was removed.
bool remove_stale_temporary(const std::string& path);

// Replaces the file at `path` with `bytes` so that, whatever moment the process or the machine
// stops at, the path holds either the old content or the new one: the bytes go to
// temporary_of(path) (`path` + ".tmp"), which is flushed to the disk and then renamed over
// `path`, and the folder is flushed after the rename. On failure the old file is untouched, the
// temporary file is removed and `error` says why. The temporary file is always new: whatever
// stood at its name is removed first and it is created exclusively, never through a link. A
// `path` that is itself a symbolic link is refused (an Error, nothing written), so that a save
// never lands on, or replaces the link to, a file elsewhere.
bool write_atomic(const std::string& path, std::string_view bytes, std::string* error);

// Fault injection for the crash and disk-full tests, from the environment variable
// STARDRIFT_STORAGE_FAULT, read at the first write: comma-separated items
//   kill=N             the process sends itself SIGKILL just before the N-th step of the run's
//                      writes (each write_atomic is 6 steps: create, write, flush, close, rename,
//                      flush the folder; the first step of the run is 1)
//   error=E,from=A,to=B  writes number A to B of the run (1-based; no `to`: all from A on) fail
//                      with E: ENOSPC, EDQUOT or EIO after half of the bytes are written (a disk
//                      that fills up), EROFS or EACCES before the temporary file is made (a
//                      folder made read-only)
//   log=FILE           every completed write appends "path\nsize\n" and the bytes to FILE
// Without the variable each step costs one test of a flag. The plan is announced by one
// `stardrift: note:` line on standard error. A plan with an item or a value not listed here injects nothing
// and is said so by a `stardrift: error:` line; fault_plan_problem() lets a start refuse it first.
//
// Why the plan in STARDRIFT_STORAGE_FAULT is refused; empty when it is valid or absent.
std::string fault_plan_problem();
// True when the run's plan logs its writes. Such a run (the crash test's reference) saves on the
// caller's thread: the background writer would write two quick changes of a file as one, and
// the log would miss the state between them that a run killed at another moment can leave.
bool fault_plan_logs_writes();
// Test seam: replaces the run's plan with `text`, read as the variable would be ("" for none).
// False, with the reason, when the text is refused (the run then has no plan).
bool set_fault_plan(std::string_view text, std::string* error = nullptr);

// Test seam: when set, called after the temporary file is complete and flushed, just before
// the rename. Tests end the process there to stand for a crash at the worst moment.
extern void (*before_rename_hook)(const std::string& temp_path);

}  // namespace sd::files
