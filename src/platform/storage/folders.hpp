// Folders and their entries through the POSIX calls alone: what the game needs of the file
// system beyond reading and writing files (platform/storage/files.hpp). Every call reports a
// failure in its result and never throws, so the same code runs where the C++ library has no
// file-system library (the browser build's WASI target).
#pragma once

#include <string>
#include <vector>

namespace sd::folders {

bool is_folder(const std::string& path);
bool is_regular_file(const std::string& path);

// Makes the folder and any missing parents (as `mkdir -p`). False with the reason in `why`
// when one cannot be made or a part of the path is not a folder.
bool make_folders(const std::string& path, std::string* why = nullptr);

struct Entry {
  std::string name;     // within its folder
  bool folder = false;  // what the entry is, a link's target for a link
  bool regular_file = false;
  bool link = false;  // a symbolic link
};
// The entries of a folder other than "." and "..", in the order the system gives. False when
// the folder cannot be opened.
bool list(const std::string& folder, std::vector<Entry>& out);

// Every regular file under `folder` whose name ends with `suffix`, as full paths, searching
// subfolders but not links to folders (folders that cannot be opened are skipped), sorted.
std::vector<std::string> files_under(const std::string& folder, const std::string& suffix);

// A new, empty folder of our own under the system's folder for temporary files ($TMPDIR, else
// /tmp) whose name starts with `prefix`; empty when none can be made.
std::string make_scratch_folder(const std::string& prefix);

// Removes a file, or a folder with everything in it (links are removed, not followed). True when
// nothing is left at `path` (a path that does not exist included).
bool remove_tree(const std::string& path);

// Copies a regular file's bytes to a new or truncated file. False when either side fails.
bool copy_file(const std::string& from, const std::string& to);

// The folder part of a path ("." without one, "/" for a file at the root) and the last part.
std::string parent_of(const std::string& path);
// The same, into `out`, whose storage is reused.
void parent_into(const std::string& path, std::string& out);
std::string name_of(const std::string& path);

// The path with "." and ".." parts and doubled slashes taken out by its text alone (no look at
// the disk): "/usr/games/../share/x" is "/usr/share/x". A ".." above a relative path's start
// stays; one above the root is the root.
std::string tidied(const std::string& path);

// The path with symbolic links and "." / ".." resolved where the system can say; the path as
// it is where it cannot.
std::string resolved(const std::string& path);

// Where a file at `path` is or would be made: the absolute path with every link resolved, a
// link at the end included (one that names nothing yet resolves to what it names), for a path
// that does not exist yet the location of its deepest folder that does, then the rest as it is
// written. Two paths with the same location name the same file.
std::string location(const std::string& path);

}  // namespace sd::folders
