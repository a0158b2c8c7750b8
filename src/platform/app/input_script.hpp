// Scripted input: a list of timed events played into the Input state frame by frame, for tests
// and `stardrift --input FILE`. The file format is described in README.md. Positions are pixels
// of the 720 x 1280 reference canvas, whatever the size of the view they are played into.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.hpp"

namespace sd {

struct InputEvent {
  enum class Kind : std::uint8_t { Press, Release, Drag, Touch, Key, Pad, Axis, Focus, Scroll, Tap, FrameTime };
  // What a key or pad event does: a tap (down and up within the frame), or down and held, or up.
  enum class Hold : std::uint8_t { Tap, Down, Up };
  long long frame = 1;  // the frame it belongs to; the run's first frame is 1
  Kind kind = Kind::Press;
  int id = 0;  // mouse button, or finger of a touch
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.f};
  bool has_position = false;
  int frames = 1;  // a drag or touch move reaches `position` over this many frames
  Key key = Key::B;
  PadButton pad = PadButton::A;
  PadAxis axis = PadAxis::LeftX;
  Hold hold = Hold::Tap;
  bool focused = true;   // focus: gained (true) or lost
  float amount = 0.f;    // scroll, an axis's value, or seconds of a frame time
  std::string name;      // tap: a button's entity name or label
  std::size_t line = 0;  // where it is in the script's text
};

// The canvas script positions are written in: the game view's reference size.
inline constexpr Vec2 kScriptCanvas{720.f, 1280.f};

class InputScript {
public:
  // Null, with "line N: reason" in `error`, when the text is not a valid script: a line that
  // cannot be read, or a touch that moves or lifts a finger that is not down when it plays.
  static std::optional<InputScript> parse(std::string_view text, std::string* error);
  // The largest input file read (a script or a recording): an hour's recording of a window run
  // is a few MiB.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  // Reads and parses the file at `path`: a regular file of at most kMaxFileBytes (a folder, a
  // device or a pipe is refused without waiting on it); null with the reason, naming the file,
  // otherwise.
  static std::optional<InputScript> load(const std::string& path, std::string* error);

  // The centre, in view pixels, of the first visible button whose entity name or label is
  // `name` (ignoring case); nothing when there is none.
  using ButtonFinder = std::function<std::optional<Vec2>(std::string_view name)>;
  // Told when the script says the window gains (true) or loses focus.
  using FocusSink = std::function<void(bool focused)>;

  // Plays into `input` what belongs to `frame`: first the release of a tap pressed in the frame
  // before and the later steps of drags begun in earlier frames, then the frame's own events in
  // file order (with any earlier ones not yet played). Call once per frame, after
  // Input::begin_frame. Script positions are multiplied by `scale` (view pixels per canvas
  // pixel). A tap presses the primary button at what `find` names and releases it in the next
  // frame; a tap that finds nothing sets error() and the script plays nothing more. Focus
  // events go to `focus`.
  void play(Input& input, long long frame, Vec2 scale = Vec2{1.f}, const ButtonFinder& find = {},
            const FocusSink& focus = {});

  const std::vector<InputEvent>& events() const { return events_; }
  std::size_t played() const { return next_; }
  bool finished() const { return next_ == events_.size() && motions_.empty() && !tap_release_; }
  // Why the script stopped ("line N: ..."); empty while it plays.
  const std::string& error() const { return error_; }
  // The length of the frame last played, when the script gives one (`time`: a recording of a
  // run whose frames were measured, in a window).
  std::optional<float> frame_seconds() const { return frame_seconds_; }

private:
  struct Motion {
    bool mouse;
    int finger;
    Vec2 from, to;
    int step, steps;
  };
  void start_motion(Input& input, const InputEvent& e, Vec2 to);
  static void apply_motion(Input& input, Motion& m);

  std::vector<InputEvent> events_;  // ordered by frame, file order within a frame
  std::size_t next_ = 0;
  std::vector<Motion> motions_;
  std::optional<Vec2> tap_release_;  // where the last tap's press is lifted, in the next frame
  std::optional<float> frame_seconds_;
  std::string error_;
};

// The names a script gives a key ("b", "back", "f2", ...), a controller button and an axis.
std::string_view key_script_name(Key k);
std::string_view pad_script_name(PadButton b);
std::string_view axis_script_name(PadAxis a);
// The centre, in view pixels, of the first visible button (UiSystem::visible_buttons) whose
// entity name or label is `name`, ignoring case: what `tap NAME` presses.
std::optional<Vec2> find_button(World& world, std::string_view name);

// Plays `script` into the world's Input before every frame (a FrameHooks hook), its positions
// mapped from the reference canvas onto the view (the Screen service) and its taps aimed at the
// interface's visible buttons, its focus events told to the application facility, gives frames
// the lengths it records, and adds "input_events" (events played so far) to the run report.
// A tap that finds no button says so on standard error and ends the run with exit code 2
// (RunExit).
void install_input_script(World& world, InputScript script);
// Loads and installs the script in `path`; false, with the reason on standard error, when it
// is missing, a folder, cannot be read or is not a valid script.
bool install_input_file(World& world, const std::string& path);

}  // namespace sd
