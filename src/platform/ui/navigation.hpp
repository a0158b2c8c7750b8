// Keyboard and game-controller use of the interface: a focus that walks the buttons and sliders
// a player can reach, drawn as a frame around the focused one, and shortcut keys that press a
// button directly.
//
// The focus is shown while the input used last is the keyboard or a controller, and hidden as
// soon as a pointer presses, moves, touches or turns the wheel (Input::last_device). It walks
// what a press would reach: buttons and sliders that take presses, active and enabled, whose
// centre is in the view and not covered (a popup's backdrop hides what lies under it). Elements
// of a scroll view's content count even when scrolled out of sight, as long as the scroll view
// itself can be reached; focusing one scrolls it into the middle of the view (as far as the ends
// allow).
//
// Keys: the arrow keys, the d-pad and the left stick move the focus to the nearest element in
// that direction (held, they repeat); on a slider left and right change its value by a tenth of
// its range instead. Enter or the controller's A presses the focused button; the press is then
// taken (Input::take_key), so nothing else reads it in that frame. While the focus is hidden, the
// first of these only shows it. When the focused element goes away (its popup closed, another
// covered it), the focus goes back to the element focused before it when that can be reached
// again, else to a `preferred` element, else to the one nearest the middle of the view.
//
// Direction moves score the elements within 45 degrees first, by the distance along the direction
// squared plus four times the distance across it squared; held keys repeat after repeat_delay
// every repeat_period (unscaled). A Shortcut gives a button keys and a controller button of its
// own: the topmost button with it that a press at its centre would reach is clicked and the press
// taken. A NavigationHint with `skip` keeps an element, and what lies under it, out of the focus.
#pragma once

#include <array>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {

// How the focus treats the button or slider on its entity (and, for `skip`, everything under it).
class NavigationHint : public ComponentOf<NavigationHint> {
public:
  bool skip = false;       // never focused: buttons with keys of their own, a backdrop that closes its popup
  bool preferred = false;  // where the focus starts on its screen
};

// Keys and a controller button that press the button on its entity, while a press at the
// button's centre would reach it and it is interactable. One key press presses one button (the
// topmost with that key) and is then taken.
class Shortcut : public ComponentOf<Shortcut> {
public:
  std::array<Key, 2> keys{Key::Count, Key::Count};  // Count: no key
  PadButton pad = PadButton::Count;                 // Count: no button
};

class Navigator : public Service {
public:
  float repeat_delay = 0.4f;    // seconds a direction is held before it repeats
  float repeat_period = 0.11f;  // seconds between repeats
  float stick_lean = 0.5f;      // how far the stick leans to count as a direction

  // Runs the frame's navigation and shortcuts; the event system calls it after the pointers.
  void step(World& world);

  // The focused button or slider (null when none); shown() says whether it is drawn.
  Component* focus() const { return focus_.get(); }
  bool shown() const { return shown_ && focus_.get() != nullptr; }
  // Unscaled seconds the navigator has run, for the frame's pulse.
  float clock() const { return clock_; }

private:
  enum class Dir : std::uint8_t { None, Up, Down, Left, Right };
  Dir read_direction(const Input& in);

  Ref<Component> focus_;
  std::vector<Ref<Component>> history_;  // what was focused before, latest last
  bool shown_ = false;
  float clock_ = 0.f;
  Dir repeat_dir_ = Dir::None;
  float repeat_at_ = 0.f;
};

// Draws the focus frame around the focused element, over every canvas (emit_canvases calls it).
void emit_focus(World& world, DrawList& out);

}  // namespace sd::ui
