// The preference store: 32-bit signed integers under string keys, kept in one small text file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

using PrefsMap = std::map<std::string, std::int32_t, std::less<>>;

// The file format, one entry a line:
//
//   # comment lines and empty lines are ignored
//   HighScore = 1200
//
// Keys are written with %XX escapes for the bytes that the format itself uses (%, =, #, white
// space and control bytes), so any key survives the round trip. Values are decimal 32-bit
// signed integers. Keys are written in sorted order.
struct PrefsParse {
  PrefsMap values;
  std::vector<std::string> warnings;  // one per skipped line: "line N: reason"
};
PrefsParse parse_prefs(std::string_view text);
std::string format_prefs(const PrefsMap& values);
// The same text, written into `out` (emptied first), whose storage is reused: a save in play
// allocates nothing once the buffer has grown to the file's size.
void format_prefs_into(const PrefsMap& values, std::string& out);

// How two copies' values of one file are merged when both may write it (a data folder that
// cannot be locked). `base` is the file as this copy last read or wrote it, `mine` this copy's
// values, `theirs` the file as it is now. Keys in `highest` take the larger value (progress
// that must never go down); keys in `counted` take the file's value plus this copy's change
// since `base`, held at 0 and above (coins and items: neither copy's purchases or earnings are
// lost, and no coins are made); any other key takes this copy's value where this copy changed
// it since `base`, else the file's.
struct PrefsMergeRules {
  std::vector<std::string> highest;
  std::vector<std::string> counted;
};
PrefsMap merge_prefs(const PrefsMap& base, const PrefsMap& mine, const PrefsMap& theirs, const PrefsMergeRules& rules);

class Prefs : public Service {
public:
  static constexpr const char* kFileName = "prefs.txt";
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  Prefs() = default;
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;
  // Writes what is still pending (the end of the run).
  ~Prefs() override;

  // Loads the store from `path`; a missing file is an empty store. Skipped lines are reported
  // on standard error and the rest is kept. When `persist` is true, later changes are written
  // back (see end_frame), and a temporary file that an interrupted write left next to `path` is
  // removed first. A file that exists but cannot be read at all is left alone: the store then
  // starts empty and keeps its changes in memory only, so nothing the game cannot read is ever
  // overwritten.
  void open(const std::string& path, bool persist);
  // No file: everything stays in memory (no usable data folder, tests).
  void open_in_memory();

  // An absent key reads as `fallback`.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  // Stores the value in memory; when the store persists and the value changed, the change is
  // pending until the end of the frame.
  void set_int(std::string_view key, std::int32_t value);
  bool has(std::string_view key) const;
  const PrefsMap& values() const { return values_; }

  const std::string& path() const { return path_; }
  bool persists() const { return persist_; }
  // True while changes wait to be written.
  bool pending() const { return pending_; }
  // Writes the pending changes now, all of them in one replacement of the file (a crash leaves
  // all of them on disk or none), after any write still with the background writer. True when
  // nothing is left pending.
  bool flush();
  // The end of every frame: the frame's changes (a win's score, coins and high score, a
  // purchase) reach the disk together, in one write, handed to the background writer when it
  // is on (files::BackgroundWriter) so that the frame does not wait on the disk. After a failed
  // write the next attempt waits for the next change (or a flush), so a full disk is not retried
  // every frame.
  void end_frame(World&) override;
  // What end_frame does, now: the pending changes go to the disk (handed to the background
  // writer when it is on) before anything the caller writes next, so that a save of two files
  // can put this one first.
  void write_pending();
  // Writes the whole store now; false (with a message on standard error, once) on failure.
  // Refused (false) in a scratch session.
  bool save();

  // A scratch session (the attract mode's game): from begin_scratch() on, changes stay in memory
  // and nothing reaches the file, not even at the end of the run; end_scratch() brings back the
  // values of before and the store persists again as it did. Changes pending when it begins are
  // written first (and kept pending across the session if that write fails).
  void begin_scratch();
  void end_scratch();
  bool in_scratch() const { return scratch_; }

  // Called with the file's path before every write of it; install_storage sets it to make the
  // data folder again when it was deleted during play (DataFolder::remake_for_save).
  std::function<void(const std::string&)> before_write;
  // Another copy of the game may write the same file (its folder cannot be locked): from now on
  // every write first waits for this run's own queued write, reads the file again and merges it
  // into this run's values by `rules` (merge_prefs), so that neither copy lowers the other's
  // progress.
  void merge_before_writes(PrefsMergeRules rules);

private:
  void remake_folder();
  struct Saved {
    PrefsMap values;
    bool persist = false;
    bool pending = false;
  };
  bool scratch_ = false;
  Saved saved_;

  PrefsMap values_;
  std::string path_;
  bool persist_ = false;
  bool pending_ = false;
  bool retry_ = true;  // false after a failed write, until the next change
  bool warned_write_ = false;
  bool merge_ = false;
  PrefsMergeRules rules_;
  PrefsMap base_;     // the file as this run last read or wrote it (kept when merging)
  std::string text_;  // the file's text as formatted for a write; its storage is kept between saves
  void merge_with_file();
  // Takes the outcome of a write handed to the background writer: a failure makes the changes
  // pending again (retried at the next change or flush) and is said once.
  void collect_write();
  void report_write(bool ok, const std::string& error);
};

// Arithmetic on values read from the store (which is outside input): a + b held at the limits of
// a 32-bit integer instead of overflowing.
constexpr std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(sum);
}

}  // namespace sd
