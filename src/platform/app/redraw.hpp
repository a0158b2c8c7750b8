// When a window draws its frame, and how fast its loop runs: the rules a window backend paces
// itself by, kept apart from any window so that they can be tried on plain draw lists.
//
// The world steps every frame and its draw list is built (both cheap); the list is then held
// against the one last shown. Drawing it again would show the same picture when it has the same
// view, background, batches (texture, texture version, blend, clip, counts) and indices, every
// vertex the same colour and texture coordinates, and no vertex half a pixel or more from where
// it was drawn (a planet turning a twentieth of a degree a frame stays as it is until its rim has
// moved half a pixel). Such a frame is neither drawn nor presented. Any other change is drawn on
// the same frame, with one exception: when nobody has touched anything for kCalmAfter seconds
// and what changes only drifts (no vertex faster than kCalmSpeed pixels a second, the batches as
// they were), the picture is drawn at most kCalmRate times a second. A menu's slowly scrolling
// backdrop looks the same at that rate and costs half; a level's bullets, a touch, a popup that
// opens or a label that changes are drawn at once.
//
// The loop's rate: the world's target frame rate while the window has focus, kUnfocusedRate
// without it, and kIdleRate when the window is minimised or hidden (nothing is drawn then) or
// without focus while the game stands still (time scale 0: a paused game has nothing to step,
// and returning focus wakes the loop anyway).
#pragma once

#include "platform/render/graphics.hpp"

namespace sd {

inline constexpr float kCalmAfter = 1.f;     // seconds without input before drifting is drawn slower
inline constexpr float kCalmSpeed = 90.f;    // view pixels a second: faster motion is drawn every frame
inline constexpr int kCalmRate = 30;         // drawn frames a second of a calm, drifting picture
inline constexpr int kUnfocusedRate = 10;    // loop frames a second without focus
inline constexpr int kIdleRate = 4;          // loop frames a second minimised, hidden, or paused without focus
inline constexpr float kVisibleMove = 0.5f;  // view pixels: a smaller move of a vertex shows nothing

// How a built draw list differs from the one shown.
struct FrameChange {
  bool visible = true;       // drawing it would change the picture
  bool reshaped = true;      // the view, background, batches or indices differ (or nothing is shown)
  float largest_move = 0.f;  // view pixels the farthest-moved vertex is from where it was drawn
};

// The last picture shown and the decision for the next one.
class RedrawRule {
public:
  // How `list`, drawn into `view`, differs from the picture shown.
  FrameChange compare(const DrawList& list, const RectI& view) const;

  // Whether the frame just built is drawn: `seconds` is the frame's length, `touched` whether the
  // player gave any input during it.
  bool wants(const DrawList& list, const RectI& view, float seconds, bool touched);

  // `list` has been drawn and shown: the rule keeps it, swapping storage with the list it held
  // (`list` then holds the older vertices, to be rebuilt; no memory is allocated).
  void shown(DrawList& list, const RectI& view);

  // The window lost its picture (uncovered, resized, fullscreen toggled): the next frame is drawn.
  void forget() { has_shown_ = false; }

  const DrawList& shown_list() const { return shown_; }

private:
  DrawList shown_;
  std::vector<std::uint32_t> shown_versions_;  // each batch texture's version when it was drawn
  RectI view_;
  bool has_shown_ = false;
  float since_shown_ = 0.f;  // seconds
  float since_input_ = 1e9f;
};

// Frames a second the loop runs at: `target` (0 or less: as fast as it goes) with focus, capped
// at kUnfocusedRate without it and at kIdleRate while hidden or `paused` without focus.
int loop_frame_rate(int target, bool focused, bool hidden, bool paused);

}  // namespace sd
