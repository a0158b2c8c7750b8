#include "platform/app/replay.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/app/app.hpp"
#include "platform/app/application.hpp"
#include "platform/app/input_script.hpp"
#include "platform/formats/numbers.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"

namespace sd {
namespace {

// The parse must use up all of `s`: "12x" stops at the x, so p differs from e and the result is
// false. An empty value is refused too. `out` should be read only after true.
template <class T>
bool whole(std::string_view s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = sd::from_chars(b, e, out);
  return ec == std::errc{} && p == e && !s.empty();
}

// A carriage return is dropped only at the end, so files with Windows line endings read the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Shortest text that reads back as the same float.
std::string number(float v) {
  char buf[32];
  const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, p) : std::string("0");
}

const char* button_suffix(int b) { return b == 1 ? " secondary" : b == 2 ? " middle" : ""; }

}  // namespace

ReplayHeader ReplayHeader::of(const Options& o) {
  ReplayHeader h;
  h.version = STARDRIFT_VERSION;
  h.seed = o.seed.value_or(Random::kDefaultSeed);
  h.scene = o.scene;
  return h;
}

const ReplayHeader::Field* ReplayHeader::field(std::string_view key) const {
  const Field* last = nullptr;
  for (const Field& f : fields)
    if (f.key == key) last = &f;
  return last;
}

std::string replay_header_text(const ReplayHeader& h) {
  std::string s = std::string(kReplayMark) + ": the input of one run; play it with --input FILE\n";
  s += "# version " + h.version + "\n";
  s += "# seed " + std::to_string(h.seed) + "\n";
  for (const ReplayHeader::Field& f : h.fields) s += "# " + f.key + " " + f.value + "\n";
  if (!h.scene.empty()) s += "# scene " + h.scene + "\n";
  return s;
}

std::optional<ReplayHeader> read_replay_header(std::string_view text, std::string* error) {
  ReplayHeader h;
  bool marked = false, versioned = false;
  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const std::size_t nl = text.find('\n');
    const std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.empty()) continue;
    if (!marked) {
      if (line.substr(0, kReplayMark.size()) != kReplayMark) return std::nullopt;  // a plain script
      marked = true;
      continue;
    }
    if (line.front() != '#') continue;
    const std::string_view body = trim(line.substr(1));
    const std::size_t space = body.find(' ');
    const std::string_view key = body.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view{} : trim(body.substr(space + 1));
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(line_no) + ": " + why;
      return std::nullopt;
    };
    if (key == "version") {
      if (value.empty()) return fail("the version line names no version");
      h.version = std::string(value);
      versioned = true;
    } else if (key == "seed") {
      if (!whole(value, h.seed)) return fail("the seed must be a whole number, not '" + std::string(value) + "'");
    } else if (key == "scene") {
      h.scene = std::string(value);
    } else if (key == "frames") {
      long long n = 0;
      if (!whole(value, n) || n < 0)
        return fail("frames must be a whole number of 0 or more, not '" + std::string(value) + "'");
      h.frames = n;
    } else if (!key.empty()) {
      h.fields.push_back({std::string(key), std::string(value), line_no});
    }
  }
  if (!marked) return std::nullopt;
  if (!versioned) {
    if (error) *error = "the replay has no version line (# version X.Y.Z)";
    return std::nullopt;
  }
  return h;
}

bool fit_replay(const ReplayHeader& h, Options& o, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (h.version != STARDRIFT_VERSION)
    return fail("the replay was recorded by stardrift " + h.version + " and this is " + STARDRIFT_VERSION +
                ": a replay plays only in the version that recorded it");
  if (o.seed && *o.seed != h.seed)
    return fail("the replay was recorded with --seed " + std::to_string(h.seed) + ", not " + std::to_string(*o.seed));
  if (!o.scene.empty() && o.scene != h.scene)
    return fail("the replay was recorded " +
                (h.scene.empty() ? std::string("without --scene") : "with --scene " + h.scene) + ", not with --scene " +
                o.scene);
  o.scene = h.scene;
  if (!o.seed) o.seed = h.seed;
  if (!o.frames && h.frames) o.frames = h.frames;
  return true;
}

std::optional<ReplayHeader> read_input_file_header(const Options& o, std::string* error) {
  if (o.input_file.empty()) return std::nullopt;
  // A file that cannot be read is not judged here: loading the script names the reason.
  // It is read as the loader reads it: a regular file within the loader's bound, so that a
  // device or a pipe is never read here either.
  if (folders::is_folder(o.input_file)) return std::nullopt;
  const files::ReadResult file = files::read(o.input_file, InputScript::kMaxFileBytes);
  if (file.status != files::ReadStatus::Ok) return std::nullopt;
  std::string why;
  std::optional<ReplayHeader> h = read_replay_header(file.bytes, &why);
  if (!h && !why.empty() && error) *error = o.input_file + ": " + why;
  return h;
}

// --- The recorder ------------------------------------------------------------------------------

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

bool InputRecorder::open(const std::string& path, const ReplayHeader& header, std::string* error) {
  if (folders::is_folder(path)) {
    if (error) *error = "the record file " + path + " is a folder";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write the record file " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  const std::string text = replay_header_text(header);
  // Flushing the header at once brings a full or failing disk to light here, while the caller can
  // still report it. On failure file_ goes back to null, which turns the other methods into no-ops
  // for the file.
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    if (error) *error = "cannot write the record file " + path;
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void InputRecorder::line(const std::string& text) {
  if (!file_ || failed_) return;
  ++events_;
  if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) {
    failed_ = true;
    std::fprintf(stderr, "stardrift: warning: the record file %s could not be written; the recording stops here\n",
                 path_.c_str());
  }
}

void InputRecorder::snapshot(const Input& input) {
  snapshot_ = input;
  has_snapshot_ = true;
}

void InputRecorder::write(World& world, const Input& input, long long frame, bool later_sources_recorded) {
  const Input& played = later_sources_recorded || !has_snapshot_ ? input : snapshot_;
  has_snapshot_ = false;
  // What the frame began with: the previous frame's input as the new frame's poll starts it.
  Input base = used_;
  base.begin_frame();
  used_ = input;
  if (!file_ || failed_) return;

  const Screen& view = world.service<Screen>();
  const float sx = view.width > 0 ? kScriptCanvas.x / static_cast<float>(view.width) : 1.f;
  const float sy = view.height > 0 ? kScriptCanvas.y / static_cast<float>(view.height) : 1.f;
  const std::string f = std::to_string(frame) + " ";
  auto at = [&](Vec2 p) { return number(p.x * sx) + " " + number(p.y * sy); };
  const std::size_t before = events_;

  // The mouse: presses and releases carry the frame's pointer position; a move alone is a
  // one-frame drag.
  bool placed = false;
  const Vec2 pointer = played.mouse_position();
  for (int b = 0; b < 3; ++b) {
    const bool down = played.mouse_button_down(b), up = played.mouse_button_up(b);
    const std::string press = f + "press " + at(pointer) + button_suffix(b);
    const std::string release = f + "release " + at(pointer) + button_suffix(b);
    if (down && up) {
      // Both in one frame: a release then a new press when the button was held before.
      line(base.mouse_button(b) ? release : press);
      line(base.mouse_button(b) ? press : release);
    } else if (down) {
      line(press);
    } else if (up) {
      line(release);
    }
    placed = placed || down || up;
  }
  if (!placed && pointer != base.mouse_position()) line(f + "drag " + at(pointer));

  // Touches, in the order they began.
  for (int i = 0; i < played.touch_count(); ++i) {
    const Touch& t = played.touch(i);
    bool was_down = false;
    for (int k = 0; k < base.touch_count(); ++k)
      if (base.touch(k).finger == t.finger) was_down = true;
    const std::string finger = f + "touch " + std::to_string(t.finger) + " ";
    if (!was_down) line(finger + "began " + at(t.position));
    if (t.phase == TouchPhase::Moved)
      line(finger + "moved " + at(t.position));
    else if (t.phase == TouchPhase::Ended)
      line(finger + "ended " + at(t.position));
    else if (t.phase == TouchPhase::Cancelled)
      line(finger + "cancelled " + at(t.position));
  }

  // The window's focus comes first: losing it lets go of what was held, as the window does.
  const bool focused = Application::of(world).focused();
  if (focused != focused_) line(f + (focused ? "focus gained" : "focus lost"));
  focused_ = focused;

  // Keys and controller buttons: a tap, a press held from now on, a release; a release and a new
  // press in one frame are both written.
  auto buttons = [&](const char* what, std::string_view name, bool was_held, bool down, bool held, bool up) {
    const std::string head = f + what + " " + std::string(name);
    if (was_held && up) line(head + " up");
    if (down) line(held ? head + " down" : head);
  };
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    buttons("key", key_script_name(key), base.key_held(key), played.key_down(key), played.key_held(key),
            played.key_up(key));
  }
  for (std::size_t b = 0; b < static_cast<std::size_t>(PadButton::Count); ++b) {
    const PadButton pad = static_cast<PadButton>(b);
    buttons("pad", pad_script_name(pad), base.pad_held(pad), played.pad_down(pad), played.pad_held(pad),
            played.pad_up(pad));
  }
  for (std::size_t a = 0; a < static_cast<std::size_t>(PadAxis::Count); ++a) {
    const PadAxis axis = static_cast<PadAxis>(a);
    if (played.pad_axis(axis) != base.pad_axis(axis))
      line(f + "axis " + std::string(axis_script_name(axis)) + " " + number(played.pad_axis(axis)));
  }
  if (played.wheel() != 0.f) line(f + "scroll " + number(played.wheel()));

  if (events_ != before && !failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    std::fprintf(stderr, "stardrift: warning: the record file %s could not be written; the recording stops here\n",
                 path_.c_str());
  }
}

void InputRecorder::frame_seconds(long long frame, float seconds) {
  if (seconds == 1.f / 60.f) return;  // the headless frame, the script's own default
  line(std::to_string(frame) + " time " + number(seconds));
}

void InputRecorder::finish(long long frames) {
  if (!file_) return;
  if (!failed_) std::fprintf(file_, "# frames %lld\n", frames);
  if (std::fclose(file_) != 0 && !failed_)
    std::fprintf(stderr, "stardrift: warning: the record file %s could not be written in full\n", path_.c_str());
  file_ = nullptr;
}

// Place this before the hooks whose input should stay out of the recording, and
// install_recorder_writer after them: the copy holds what Input contains when this hook runs.
void install_recorder_snapshot(World& world) {
  world.service<FrameHooks>().before_frame.push_back([](World& w) {
    if (auto* rec = w.find_service<InputRecorder>()) rec->snapshot(w.service<Input>());
  });
}

// `recorded` is asked each frame whether input added after the snapshot belongs in the file; an
// empty function counts as no. The recorder is looked up on every call, so the hooks do nothing in
// a world without one.
void install_recorder_writer(World& world, std::function<bool(World&)> recorded) {
  FrameHooks& hooks = world.service<FrameHooks>();
  hooks.before_frame.push_back([recorded = std::move(recorded)](World& w) {
    if (auto* rec = w.find_service<InputRecorder>())
      rec->write(w, w.service<Input>(), w.time().frame_count + 1, recorded && recorded(w));
  });
  hooks.frame_seconds.push_back([](World& w, float& seconds) {
    if (auto* rec = w.find_service<InputRecorder>()) rec->frame_seconds(w.time().frame_count + 1, seconds);
  });
  world.service<RunReport>().add([](World& w, JsonObject& o) {
    if (const auto* rec = w.find_service<InputRecorder>()) o.set("input_events", rec->events());
  });
}

}  // namespace sd
