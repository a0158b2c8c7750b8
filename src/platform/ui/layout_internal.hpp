#pragma once

// Shared by the interface toolkit's sources: how an element is laid out from its canvas down,
// the walk that lists a canvas's elements in drawing order, and small pixel-rectangle helpers.
// Not part of the toolkit's surface; only files in this folder include it.

#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/ui.hpp"

namespace sd::ui::detail {

// The view size the interface lays out for: the screen's, or the reference portrait size
// before a screen exists.
Vec2 view_size(const World& world);

// A canvas laid out for one view size.
struct Frame {
  const Canvas* canvas = nullptr;
  float scale = 1.f;
  Vec2 size{0.f};
  glm::mat4 to_pixels{1.f};  // canvas units (y up) to view pixels (y down)
};

Frame frame_of(const Canvas& c, int vw, int vh);

// The root canvases among `canvases` (the event system's active and enabled ones) in drawing
// order, as the drawing walk takes them: under no other canvas, by sort order and then in the
// world's order of entities. `roots` is cleared first; its storage is reused.
void roots_in_order(const std::vector<const Canvas*>& canvases, std::vector<const Canvas*>& roots);

// The outermost canvas above `e` (or on it), with its entity in `root`; null when there is none.
const Canvas* root_canvas_of(const Entity& e, const Entity** root);

// Places `e` inside its parent's rectangle: its pivot-space-to-parent matrix and its rectangle.
void place(const glm::mat4& parent_m, const Rect& parent_rect, const Entity& e, glm::mat4& m, Rect& r);

// The layout of one element, computed from its canvas down. False when it is not under a canvas.
bool layout_of(const Entity& e, glm::mat4& m, Rect& r, float* scale = nullptr);

Vec2 apply(const glm::mat4& m, Vec2 p);
bool invert(const glm::mat4& m, glm::mat4& out);
RectI pixel_bounds(const glm::mat4& m, const Rect& r);
RectI intersect(const RectI& a, const RectI& b);
bool inside(const RectI& r, Vec2 p);

// One element of a canvas as the walk meets it, in drawing order.
struct Node {
  const Entity* entity;
  glm::mat4 layout;  // pivot space to view pixels, as laid out (presses are tested on this)
  glm::mat4 draw;    // as drawn (with the pressed look)
  Rect rect;
  Color tint;
  bool clipped;
  RectI clip;
  float scale;
};

// Tells the event system (if there is one) that what lies under a still pointer may have changed.
void interface_changed(World& world);

// Every element of every root canvas, canvases in sort order, each in drawing order.
void collect(const World& world, int vw, int vh, std::vector<Node>& out);

// The nearest enabled T on `e` or above it, stopping at the root canvas.
template <class T>
T* nearest(const Entity* e) {
  for (const Entity* cur = e; cur; cur = cur->parent()) {
    if (T* t = cur->get<T>(); t && t->enabled()) return t;
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return nullptr;
}

// Local rectangle corners in the order top-left, top-right, bottom-right, bottom-left (y up).
void corners(const glm::mat4& m, float x0, float y0, float x1, float y1, Vec2 out[4]);

}  // namespace sd::ui::detail
