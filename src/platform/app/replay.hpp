// Replays: a run's input written as an input script (`--record FILE`), with a header of comment
// lines that says how the run began, so that `--input FILE` plays the same run again.
//
//   # stardrift replay
//   # version 1.0.0          the game that recorded it; another version refuses to play it
//   # seed 7                 the random source's seed
//   # level 3                the program's own lines (here the game's: its level, mode and
//   # mode normal            whether the autopilot played at the start), which it writes
//   # autopilot on           and checks itself
//   # scene Lever1           only when --scene chose the first scene
//   1 press 360 800
//   ...
//   # frames 2400            written at the end: how many frames the run had
//
// The events are the script format's own (README.md), positions in reference-canvas pixels,
// one line per event, written from what reached the Input each frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/world.hpp"
#include "platform/formats/cli.hpp"
#include "platform/input/input.hpp"

namespace sd {

inline constexpr std::string_view kReplayMark = "# stardrift replay";

struct ReplayHeader {
  // A line of the program's own: "# key value", and where it was read (0: not read).
  struct Field {
    std::string key;
    std::string value;
    std::size_t line = 0;
  };

  std::string version;
  std::uint64_t seed = Random::kDefaultSeed;
  std::string scene;                // --scene, when it was given
  std::vector<Field> fields;        // in the order written
  std::optional<long long> frames;  // from the closing line; none when the run was cut off

  // The header of a run started with these options (the program adds its fields).
  static ReplayHeader of(const Options& options);
  // The last field of that key (a later line says the last word); null when there is none.
  const Field* field(std::string_view key) const;
};

// The header's lines, each ending in a newline (without the closing frames line).
std::string replay_header_text(const ReplayHeader& header);

// The header of a recording: nothing (and no error) when the text does not begin with the
// replay mark, so plain scripts play as they are; nothing with "line N: reason" in `error` when
// a header line cannot be read or the version line is missing.
std::optional<ReplayHeader> read_replay_header(std::string_view text, std::string* error);

// Makes the options start the run the recording began with: its seed and first scene where the
// command line gives none, and its frame count unless --frames is given. False, with the
// reason, when the recording comes from another version of the game or the command line
// contradicts it (another seed or scene), since the replay would then play a different run.
// The program fits its own fields.
bool fit_replay(const ReplayHeader& header, Options& options, std::string* error);

// The header of the input file named by the options: nothing when there is no input file, it
// cannot be read (loading the script reports that) or it is a plain script; nothing with the
// reason in `error` when it is a recording whose header is bad.
std::optional<ReplayHeader> read_input_file_header(const Options& options, std::string* error);

// Writes what reaches the Input each frame as script lines (see the top of this file). The run's
// input sources run as FrameHooks in order; the recorder takes the frame's input at two places:
// `snapshot` (after the sources that are the player's: the backend, a script) and `write`
// (after every source). A source between the two (the autopilot) counts as the player's only in
// frames where `write` is told so; otherwise it is not written, because it plays again by
// itself when the recording is replayed (the attract mode's pilot).
class InputRecorder : public Service {
public:
  InputRecorder() = default;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  ~InputRecorder() override;

  // Opens the file and writes the header; false with the reason when it cannot be written.
  bool open(const std::string& path, const ReplayHeader& header, std::string* error);
  bool is_open() const { return file_ != nullptr; }

  // Hook bodies, for frame `frame` (the run's first frame is 1).
  void snapshot(const Input& input);
  void write(World& world, const Input& input, long long frame, bool later_sources_recorded);
  // A frame length other than the headless 1/60 s (a window's measured frames) is written too.
  void frame_seconds(long long frame, float seconds);
  // Writes the closing line with the run's frame count and closes the file.
  void finish(long long frames);

  std::size_t events() const { return events_; }

private:
  void line(const std::string& text);

  std::FILE* file_ = nullptr;
  std::string path_;
  Input snapshot_;
  Input used_;  // the input the previous frame used, after every source
  bool has_snapshot_ = false;
  bool focused_ = true;  // the window's focus as last written
  std::size_t events_ = 0;
  bool failed_ = false;
};

// The recorder's two hooks (see InputRecorder): install the snapshot after the player's sources
// and the writer after every other source; `recorded` says, for each frame, whether the sources
// between the two count as the player's. The writer also records frame lengths and adds
// "input_events" (events written) to the run report.
void install_recorder_snapshot(World& world);
void install_recorder_writer(World& world, std::function<bool(World&)> recorded);

}  // namespace sd
