#include "platform/app/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "platform/app/app.hpp"
#include "platform/app/application.hpp"
#include "platform/formats/numbers.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"
#include "platform/ui/ui.hpp"

namespace sd {
namespace {

// The pieces are views into the line, so they are valid only as long as the script text is. Runs
// of blanks give no empty pieces, and a carriage return counts as a blank, which lets files with
// Windows line ends parse.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

template <class T>
bool number(std::string_view s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = sd::from_chars(b, e, out);
  // The whole piece must be a number: "12" passes, "12x" and an empty piece do not. Floating-point
  // values must also be finite, so the range checks further on never meet a NaN.
  if (ec != std::errc{} || p != e) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Changes ASCII letters only; the bytes of other characters stay as they are, so accented letters
// in a label have to match exactly.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool button(std::string_view s, int& out) {
  const std::string b = lower(s);
  if (b == "0" || b == "primary" || b == "left")
    out = 0;
  else if (b == "1" || b == "secondary" || b == "right")
    out = 1;
  else if (b == "2" || b == "middle")
    out = 2;
  else
    return false;
  return true;
}

// The names a script gives keys, pad buttons and axes; the first of each is the one messages show.
constexpr std::pair<const char*, Key> kKeyNames[] = {
    {"up", Key::Up},       {"down", Key::Down},   {"left", Key::Left},   {"right", Key::Right}, {"w", Key::W},
    {"a", Key::A},         {"s", Key::S},         {"d", Key::D},         {"p", Key::P},         {"e", Key::E},
    {"b", Key::B},         {"q", Key::Q},         {"space", Key::Space}, {"enter", Key::Enter}, {"back", Key::Back},
    {"escape", Key::Back}, {"shift", Key::Shift}, {"f11", Key::F11},     {"f2", Key::F2}};
constexpr std::pair<const char*, PadButton> kPadNames[] = {{"a", PadButton::A},
                                                           {"b", PadButton::B},
                                                           {"x", PadButton::X},
                                                           {"y", PadButton::Y},
                                                           {"back", PadButton::Back},
                                                           {"start", PadButton::Start},
                                                           {"leftshoulder", PadButton::LeftShoulder},
                                                           {"rightshoulder", PadButton::RightShoulder},
                                                           {"dpup", PadButton::DpadUp},
                                                           {"dpdown", PadButton::DpadDown},
                                                           {"dpleft", PadButton::DpadLeft},
                                                           {"dpright", PadButton::DpadRight}};
constexpr std::pair<const char*, PadAxis> kAxisNames[] = {{"leftx", PadAxis::LeftX},
                                                          {"lefty", PadAxis::LeftY},
                                                          {"rightx", PadAxis::RightX},
                                                          {"righty", PadAxis::RightY},
                                                          {"lefttrigger", PadAxis::LeftTrigger},
                                                          {"righttrigger", PadAxis::RightTrigger}};

template <class T, std::size_t N>
bool named(const std::pair<const char*, T> (&names)[N], std::string_view s, T& out) {
  // Only the searched word is lowered, so the names in the tables have to be written in lower
  // case.
  const std::string k = lower(s);
  for (auto& [name, value] : names)
    if (k == name) {
      out = value;
      return true;
    }
  return false;
}

template <class T, std::size_t N>
std::string name_list(const std::pair<const char*, T> (&names)[N]) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    bool seen = false;
    // Skips a name whose value was listed already: "escape" stands for the same key as "back", so
    // a message shows "back" alone.
    for (std::size_t j = 0; j < i; ++j) seen |= names[j].second == names[i].second;
    if (seen) continue;
    out += (out.empty() ? "" : ", ") + std::string(names[i].first);
  }
  return out;
}

bool hold_of(std::string_view s, InputEvent::Hold& out) {
  const std::string h = lower(s);
  if (h == "down")
    out = InputEvent::Hold::Down;
  else if (h == "up")
    out = InputEvent::Hold::Up;
  else
    return false;
  return true;
}

bool phase(std::string_view s, TouchPhase& out) {
  const std::string p = lower(s);
  if (p == "began")
    out = TouchPhase::Began;
  else if (p == "moved")
    out = TouchPhase::Moved;
  else if (p == "ended")
    out = TouchPhase::Ended;
  else if (p == "cancelled")
    out = TouchPhase::Cancelled;
  else
    return false;
  return true;
}

// Reads one event line (already split, frame number removed). Empty string on success.
std::string read_event(const std::vector<std::string_view>& t, InputEvent& e) {
  const std::string cmd = lower(t[0]);
  const std::size_t n = t.size() - 1;  // arguments
  auto pos = [&](std::size_t at) {
    e.has_position = number(t[at], e.position.x) && number(t[at + 1], e.position.y);
    return e.has_position;
  };
  auto frames = [&](std::size_t at) { return number(t[at], e.frames) && e.frames >= 1; };
  if (cmd == "press") {
    e.kind = InputEvent::Kind::Press;
    if (n != 2 && n != 3) return "press needs X Y [BUTTON]";
    if (!pos(1)) return "press needs a pixel position X Y";
    if (n == 3 && !button(t[3], e.id)) return "no mouse button '" + std::string(t[3]) + "'";
  } else if (cmd == "release") {
    e.kind = InputEvent::Kind::Release;
    if (n == 1) {
      if (!button(t[1], e.id)) return "no mouse button '" + std::string(t[1]) + "'";
    } else if (n == 2 || n == 3) {
      if (!pos(1)) return "release needs a pixel position X Y";
      if (n == 3 && !button(t[3], e.id)) return "no mouse button '" + std::string(t[3]) + "'";
    } else if (n != 0) {
      return "release takes [X Y] [BUTTON]";
    }
  } else if (cmd == "drag") {
    e.kind = InputEvent::Kind::Drag;
    if (n != 2 && n != 3) return "drag needs X Y [FRAMES]";
    if (!pos(1)) return "drag needs a pixel position X Y";
    if (n == 3 && !frames(3)) return "drag needs a whole number of frames of 1 or more";
  } else if (cmd == "touch") {
    e.kind = InputEvent::Kind::Touch;
    if (n < 2) return "touch needs FINGER PHASE";
    if (!number(t[1], e.id) || e.id < 0) return "touch needs a finger number of 0 or more";
    if (!phase(t[2], e.phase)) return "no touch phase '" + std::string(t[2]) + "' (began, moved, ended, cancelled)";
    const bool needs_pos = e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved;
    if (n == 4 || (n == 5 && e.phase == TouchPhase::Moved)) {
      if (!pos(3)) return "touch needs a pixel position X Y";
      if (n == 5 && !frames(5)) return "a touch move needs a whole number of frames of 1 or more";
    } else if (n != 2 || needs_pos) {
      return needs_pos ? "touch began and moved need X Y (moved: [FRAMES])" : "touch ended and cancelled take [X Y]";
    }
  } else if (cmd == "key") {
    e.kind = InputEvent::Kind::Key;
    if ((n != 1 && n != 2) || !named(kKeyNames, t[1], e.key)) return "key needs one of " + name_list(kKeyNames);
    if (n == 2 && !hold_of(t[2], e.hold)) return "key " + std::string(t[1]) + " takes [down|up]";
  } else if (cmd == "pad") {
    e.kind = InputEvent::Kind::Pad;
    if ((n != 1 && n != 2) || !named(kPadNames, t[1], e.pad)) return "pad needs one of " + name_list(kPadNames);
    if (n == 2 && !hold_of(t[2], e.hold)) return "pad " + std::string(t[1]) + " takes [down|up]";
  } else if (cmd == "axis") {
    e.kind = InputEvent::Kind::Axis;
    if (n != 2 || !named(kAxisNames, t[1], e.axis))
      return "axis needs one of " + name_list(kAxisNames) + " and a value";
    const bool trigger = e.axis == PadAxis::LeftTrigger || e.axis == PadAxis::RightTrigger;
    if (!number(t[2], e.amount) || e.amount > 1.f || e.amount < (trigger ? 0.f : -1.f))
      return std::string("axis ") + std::string(t[1]) + " needs a value from " + (trigger ? "0" : "-1") + " to 1";
  } else if (cmd == "focus") {
    e.kind = InputEvent::Kind::Focus;
    const std::string what = n == 1 ? lower(t[1]) : std::string();
    if (what != "lost" && what != "gained") return "focus needs lost or gained";
    e.focused = what == "gained";
  } else if (cmd == "tap") {
    e.kind = InputEvent::Kind::Tap;
    if (n < 1) return "tap needs the name or label of a button";
    for (std::size_t i = 1; i <= n; ++i) e.name += (i > 1 ? " " : "") + std::string(t[i]);
  } else if (cmd == "time") {
    e.kind = InputEvent::Kind::FrameTime;
    if (n != 1 || !number(t[1], e.amount) || !(e.amount > 0.f && e.amount <= 1.f))
      return "time needs the frame's length in seconds, more than 0 and at most 1";
  } else if (cmd == "scroll") {
    e.kind = InputEvent::Kind::Scroll;
    // Infinity and NaN are no number of notches; a huge finite amount is held by the view.
    if (n != 1 || !number(t[1], e.amount) || !std::isfinite(e.amount))
      return "scroll needs an amount (a finite number)";
  } else {
    return "unknown event '" + std::string(t[0]) + "'";
  }
  return {};
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string* error) {
  InputScript s;
  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto tokens = split(line);
    if (tokens.empty()) continue;
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(line_no) + ": " + why;
      return std::nullopt;
    };
    InputEvent e;
    if (!number(tokens[0], e.frame) || e.frame < 1) return fail("a line starts with its frame number, 1 or more");
    if (tokens.size() < 2) return fail("frame " + std::string(tokens[0]) + " has no event");
    const std::vector<std::string_view> rest(tokens.begin() + 1, tokens.end());
    if (std::string why = read_event(rest, e); !why.empty()) return fail(why);
    e.line = line_no;
    s.events_.push_back(e);
  }
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  // A finger moves and lifts only while it is down, in the order the events play.
  std::set<int> down;
  for (const InputEvent& e : s.events_) {
    if (e.kind != InputEvent::Kind::Touch) continue;
    if (e.phase == TouchPhase::Began) {
      down.insert(e.id);
      continue;
    }
    if (!down.count(e.id)) {
      if (error)
        *error = "line " + std::to_string(e.line) + ": touch " + std::to_string(e.id) + " " +
                 (e.phase == TouchPhase::Moved   ? "moved"
                  : e.phase == TouchPhase::Ended ? "ended"
                                                 : "cancelled") +
                 " in frame " + std::to_string(e.frame) + ", but that finger is not down (no touch " +
                 std::to_string(e.id) + " began before it)";
      return std::nullopt;
    }
    if (e.phase != TouchPhase::Moved) down.erase(e.id);
  }
  return s;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
  if (folders::is_folder(path)) {
    if (error) *error = "the input file " + path + " is a folder";
    return std::nullopt;
  }
  files::ReadResult file = files::read(path, kMaxFileBytes);
  if (file.status != files::ReadStatus::Ok) {
    if (error)
      *error = file.status == files::ReadStatus::Missing
                   ? "cannot read the input file " + path + ": there is no such file"
                   : "cannot read the input file: " + file.error;
    return std::nullopt;
  }
  std::string why;
  auto s = parse(file.bytes, &why);
  if (!s && error) *error = path + ": " + why;
  return s;
}

void InputScript::apply_motion(Input& input, Motion& m) {
  ++m.step;
  // The last step lands exactly on the end point (from + (to - from) may round beside it).
  const Vec2 p =
      m.step >= m.steps ? m.to : m.from + (m.to - m.from) * (static_cast<float>(m.step) / static_cast<float>(m.steps));
  if (m.mouse)
    input.move_mouse(p);
  else
    input.touch_event(m.finger, p, TouchPhase::Moved);
}

void InputScript::start_motion(Input& input, const InputEvent& e, Vec2 to) {
  const bool mouse = e.kind == InputEvent::Kind::Drag;
  // A drag starts where the mouse is now, a touch move where its finger is now, so consecutive
  // motions join up without the script repeating the start point.
  Vec2 from = input.mouse_position();
  if (!mouse) {
    const Touch* t = nullptr;
    for (int i = 0; i < input.touch_count(); ++i)
      if (input.touch(i).finger == e.id && input.touch(i).phase != TouchPhase::Ended &&
          input.touch(i).phase != TouchPhase::Cancelled)
        t = &input.touch(i);
    if (!t) return;  // no such finger down: nothing moves
    from = t->position;
  }
  // A new motion of the same pointer replaces the one under way.
  std::erase_if(motions_, [&](const Motion& m) { return m.mouse == mouse && (mouse || m.finger == e.id); });
  Motion m{mouse, e.id, from, to, 0, e.frames};
  // The first step belongs to the event's own frame: a drag over 3 frames in frame 10 ends in
  // frame 12, and one over a single frame lands at once and is never stored.
  apply_motion(input, m);
  if (m.step < m.steps) motions_.push_back(m);
}

void InputScript::play(Input& input, long long frame, Vec2 scale, const ButtonFinder& find, const FocusSink& focus) {
  frame_seconds_.reset();
  if (!error_.empty()) return;
  if (tap_release_) {
    input.move_mouse(*tap_release_);
    input.release_mouse(0);
    tap_release_.reset();
  }
  for (Motion& m : motions_) apply_motion(input, m);
  std::erase_if(motions_, [](const Motion& m) { return m.step >= m.steps; });
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const InputEvent& e = events_[next_];
    const Vec2 at = e.position * scale;
    switch (e.kind) {
      case InputEvent::Kind::Press:
        input.move_mouse(at);
        input.press_mouse(e.id);
        break;
      case InputEvent::Kind::Release:
        if (e.has_position) input.move_mouse(at);
        std::erase_if(motions_, [](const Motion& m) { return m.mouse; });
        input.release_mouse(e.id);
        break;
      case InputEvent::Kind::Drag: start_motion(input, e, at); break;
      case InputEvent::Kind::Touch:
        if (e.phase == TouchPhase::Moved) {
          start_motion(input, e, at);
          break;
        }
        if (e.phase != TouchPhase::Began)
          std::erase_if(motions_, [&](const Motion& m) { return !m.mouse && m.finger == e.id; });
        {
          Vec2 p = at;
          if (!e.has_position)  // a lift where the finger is
            for (int i = 0; i < input.touch_count(); ++i)
              if (input.touch(i).finger == e.id) p = input.touch(i).position;
          input.touch_event(e.id, p, e.phase);
        }
        break;
      case InputEvent::Kind::Key:
        if (e.hold == InputEvent::Hold::Tap)
          input.press_key(e.key);
        else if (e.hold == InputEvent::Hold::Down)
          input.hold_key(e.key);
        else
          input.release_key(e.key);
        break;
      case InputEvent::Kind::Pad:
        if (e.hold == InputEvent::Hold::Tap)
          input.press_pad(e.pad);
        else if (e.hold == InputEvent::Hold::Down)
          input.hold_pad(e.pad);
        else
          input.release_pad(e.pad);
        break;
      case InputEvent::Kind::Axis: input.set_pad_axis(e.axis, e.amount); break;
      case InputEvent::Kind::Focus:
        if (focus) focus(e.focused);
        break;
      case InputEvent::Kind::Scroll: input.scroll(e.amount); break;
      case InputEvent::Kind::FrameTime: frame_seconds_ = e.amount; break;
      case InputEvent::Kind::Tap: {
        const std::optional<Vec2> centre = find ? find(e.name) : std::nullopt;
        if (!centre) {
          error_ = "line " + std::to_string(e.line) + ": tap " + e.name + ": no visible button is named or labelled '" +
                   e.name + "' in frame " + std::to_string(frame);
          ++next_;
          return;
        }
        std::erase_if(motions_, [](const Motion& m) { return m.mouse; });
        input.move_mouse(*centre);
        input.press_mouse(0);
        tap_release_ = *centre;
        // The release belongs to the next frame: nothing else of this frame's events may come
        // between the press and it.
        ++next_;
        return;
      }
    }
  }
}

namespace {
template <class T, std::size_t N>
std::string_view name_of(const std::pair<const char*, T> (&names)[N], T v) {
  // The first entry with the value wins, so the order in a table decides the name given back:
  // Key::Back gives "back", not "escape". A value without an entry gives an empty view.
  for (auto& [name, value] : names)
    if (value == v) return name;
  return {};
}
}  // namespace

std::string_view key_script_name(Key k) { return name_of(kKeyNames, k); }
std::string_view pad_script_name(PadButton b) { return name_of(kPadNames, b); }
std::string_view axis_script_name(PadAxis a) { return name_of(kAxisNames, a); }

// Compares names and labels without regard to ASCII case and returns the first match in the order
// the interface lists its buttons. The centre is in view pixels, so play() uses it without
// scaling.
std::optional<Vec2> find_button(World& world, std::string_view name) {
  std::vector<ui::UiSystem::VisibleButton> buttons;
  world.service<ui::UiSystem>().visible_buttons(world, buttons);
  const std::string wanted = lower(name);
  for (const auto& b : buttons)
    if (lower(b.name) == wanted || lower(b.label) == wanted) return b.centre;
  return std::nullopt;
}

void install_input_script(World& world, InputScript script) {
  auto shared = std::make_shared<InputScript>(std::move(script));
  world.service<FrameHooks>().before_frame.push_back([shared](World& w) {
    if (!shared->error().empty()) return;
    const Screen& view = w.service<Screen>();
    const Vec2 scale{static_cast<float>(view.width) / kScriptCanvas.x,
                     static_cast<float>(view.height) / kScriptCanvas.y};
    shared->play(
        w.service<Input>(), w.time().frame_count + 1, scale,
        [&w](std::string_view name) { return find_button(w, name); },
        [&w](bool focused) { Application::of(w).set_focused(focused); });
    if (!shared->error().empty()) {
      std::fprintf(stderr, "stardrift: error: input script: %s\n", shared->error().c_str());
      w.service<RunExit>().code = 2;
    }
  });
  // A script that gives frame lengths gives every frame's: 1/60 s where it names none.
  const bool timed = std::any_of(shared->events().begin(), shared->events().end(),
                                 [](const InputEvent& e) { return e.kind == InputEvent::Kind::FrameTime; });
  if (timed)
    world.service<FrameHooks>().frame_seconds.push_back(
        [shared](World&, float& seconds) { seconds = shared->frame_seconds().value_or(1.f / 60.f); });
  world.service<RunReport>().add([shared](World&, JsonObject& o) { o.set("input_events", shared->played()); });
}

bool install_input_file(World& world, const std::string& path) {
  std::string error;
  auto script = InputScript::load(path, &error);
  if (!script) {
    std::fprintf(stderr, "stardrift: error: %s\n", error.c_str());
    return false;
  }
  install_input_script(world, std::move(*script));
  return true;
}

}  // namespace sd
