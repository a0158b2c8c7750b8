// The user-interface toolkit: canvases at a fixed portrait reference resolution scaled to the
// view, anchored rectangles, images, text labels, buttons, sliders, vertical scroll views and
// popups.
//
// Coordinates. A canvas measures `reference_resolution` units (720 x 1280 by default) and is
// scaled to the view; its units have x right and y up from its bottom-left corner. Every element
// is an entity under the canvas entity with a LayoutBox: its anchors pick a point or an area
// of the parent's rectangle, and the entity's Transform gives the rest: its local position is
// the anchored position (the pivot's offset from the anchors, in canvas units), its local
// rotation and scale turn and scale the element about its pivot, children included. An entity
// without a LayoutBox fills its parent.
//
// Sprites on a canvas count their pixels per unit in canvas units: a sprite of 2 pixels per unit
// is half its pixel size in canvas units (the generated interface art is made that way).
//
// Order. Canvases draw after the world, in `sort_order`, each in hierarchy order: a parent
// before its children, earlier siblings first. Presses go to the topmost element under the
// pointer whose graphic catches the pointer, and from there to the nearest button, slider or
// scroll view among it and its parents.
//
// Time. The toolkit runs on unscaled time: buttons, sliders and scroll views work while the game
// is paused (time scale 0).
//
// Presses. The event system (UiSystem) is a stage that the first canvas installs (frame step 4,
// before the ticks). Touches drive it when there are any, else the primary mouse button, so a
// mouse press the platform makes from a touch is not a second pointer. An interactable Slider
// found before any button takes the whole press. A click needs the release over the same button,
// still active and interactable; a press that moves drag_threshold pixels over a scroll view
// becomes a drag of it and clicks nothing; a cancelled touch clicks nothing; a press on a moving
// list stops it. The canvases register themselves, so finding them does not depend on how many
// other entities there are. The hover look is tested again only when the mouse moved, the view
// changed size or the interface changed (revision(): a canvas, graphic, button or mask enabled or
// disabled, or a scroll view's content moved).
//
// Elements. Image: a sprite or a plain colour, stretched, nine-sliced from the sprite's border,
// or filled from either end (set_fill_amount holds 0..1; set_native_size gives the sprite's pixel
// size over its pixels per unit). Text: rasterised by the installed TextRasterizer at the canvas's
// pixel size, cached per label, drawn on whole pixels; without one it has an estimated size.
// Button: interactable, on_click, a tint per state, a small shrink while pressed. ScrollView:
// content inside viewport, drag with inertia (deceleration_rate a second), elastic or clamped
// ends, the wheel (scroll_sensitivity a notch), normalized_position (0 bottom, 1 top) and
// on_value_changed once in each frame the content moved. Slider: a horizontal value, set by a
// press and followed by the drag, on_value_changed on each change, on_released on letting go.
// Popup: "Show", "Hide", "Toggle" by name. Event listeners bound by name (add_call) are copied
// into clones and pointed at the clone's parts; function listeners (add_listener) are not.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "platform/render/text.hpp"

namespace sd::ui {

struct Rect {
  Vec2 min{0.f}, max{0.f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Listeners of a user-interface event. Listeners bound by operation name (a component and the
// name of one of its operations) are part of the authored data: a cloned element keeps them,
// pointed at the clone's counterparts. Listeners added as functions are wiring made at run time
// and are not carried into clones.
template <class... Args>
class Event {
public:
  Event() = default;
  Event(const Event& o) : calls_(o.calls_) {}
  Event& operator=(const Event& o) {
    calls_ = o.calls_;
    functions_.clear();
    return *this;
  }

  void add_listener(std::function<void(Args...)> fn) {
    if (fn) functions_.push_back(std::move(fn));
  }
  void add_call(Component& target, std::string operation) {
    calls_.push_back({Ref<Component>(&target), std::move(operation)});
  }
  void remove_all_listeners() { functions_.clear(); }
  std::size_t listener_count() const { return functions_.size() + calls_.size(); }

  // Bound operations first, then functions, each in the order added. A listener may destroy
  // the element or add listeners; the call goes on with the listeners there were at its start.
  // The listeners of the start are copied into lists kept between emits, one pair for each depth
  // of an emit inside a listener, so that a click allocates nothing once they have grown. The
  // copied functions are let go when the emit ends (what they hold lives no longer than before).
  void emit(Args... args) const {
    std::deque<Snapshot>& stack = kept_lists();
    static thread_local std::size_t depth = 0;
    if (depth == stack.size()) stack.emplace_back();
    Snapshot& mine = stack[depth];
    struct Level {
      std::size_t& depth;
      Snapshot& mine;
      ~Level() {
        mine.functions.clear();
        --depth;
      }
    } level{++depth, mine};
    mine.calls.assign(calls_.begin(), calls_.end());
    mine.functions.assign(functions_.begin(), functions_.end());
    for (const auto& c : mine.calls)
      if (Component* t = c.target.get()) t->call(c.operation);
    for (const auto& f : mine.functions) f(args...);
  }

  // Grows the kept lists ahead for emits a few deep of a few listeners each, so that the first
  // click in play allocates nothing either (a button calls it when it becomes active).
  static void keep_room() {
    constexpr std::size_t kDepth = 4, kListeners = 8;
    std::deque<Snapshot>& stack = kept_lists();
    while (stack.size() < kDepth) stack.emplace_back();
    for (Snapshot& s : stack) {
      s.calls.reserve(kListeners);
      s.functions.reserve(kListeners);
    }
  }

private:
  struct Call {
    Ref<Component> target;
    std::string operation;
  };
  struct Snapshot {
    std::vector<Call> calls;
    std::vector<std::function<void(Args...)>> functions;
  };
  static std::deque<Snapshot>& kept_lists() {
    static thread_local std::deque<Snapshot> stack;
    return stack;
  }
  std::vector<Call> calls_;
  std::vector<std::function<void(Args...)>> functions_;
};

class Canvas : public ComponentOf<Canvas> {
public:
  Vec2 reference_resolution{720.f, 1280.f};
  float match_width_or_height = 0.5f;  // 0 follows the width, 1 the height
  int sort_order = 0;

  void on_create() override;
  void on_activate() override;
  void on_deactivate() override;
  // View pixels per canvas unit for a view of the given size.
  float scale_factor(int view_w, int view_h) const;
  // The canvas size in canvas units for a view of the given size.
  Vec2 size(int view_w, int view_h) const;
};

class LayoutBox : public ComponentOf<LayoutBox> {
public:
  Vec2 anchor_min{0.5f, 0.5f};  // normalised in the parent's rectangle, from its bottom-left
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};         // normalised in this rectangle
  Vec2 extra_size{100.f, 100.f};  // the size beyond the anchors' span

  // The pivot's offset from the anchors: the Transform's local position.
  Vec2 anchored_position() const;
  void set_anchored_position(Vec2 p);

  // Helpers for building layouts.
  void set_anchors(Vec2 min, Vec2 max) {
    anchor_min = min;
    anchor_max = max;
  }
  // Fills the parent, inset by the given margins (left, bottom, right, top).
  void stretch(float left = 0.f, float bottom = 0.f, float right = 0.f, float top = 0.f);
  // Anchors and pivot at one normalised point of the parent, placed at `position` from it.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_at = {0.5f, 0.5f});

  // The rectangle relative to the pivot, as laid out now in its canvas.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Sets extra_size so that the rectangle gets this size in its present parent.
  void set_size(Vec2 size);
  // The rectangle's corners in view pixels (bottom-left, top-left, top-right, bottom-right), for
  // the present view size.
  std::array<Vec2, 4> pixel_corners() const;
  // The smallest upright rectangle holding those corners, in view pixels (y down).
  Rect pixel_box() const;
};

// Lays out its element's children one after another: down a column from the top edge, or along
// a row from the left edge, `spacing` apart and `padding_start` and `padding_end` in from the two
// ends. Each child keeps its size and its place across the other axis; on the stacking axis its
// anchors and pivot move to the starting edge and its position becomes its place in the line.
// A child that is not active takes no room. The first `fixed_count` children keep the places they
// have (a title ribbon across the top edge). With `fit_length`, the element itself gets the length
// that holds the line. A child with a StackPlace may set the space before it, or go beside the
// child before it (both start at the same place; the line moves on past the longer). It lays out
// when asked (`arrange`) and when `add` brings it a child; it does not tick, so a laid-out stack
// costs nothing in a frame.
class Stack : public ComponentOf<Stack> {
public:
  enum class Axis : std::uint8_t { Down, Across };
  Axis axis = Axis::Down;
  float spacing = 0.f;
  float padding_start = 0.f;  // before the first child: at the top, or the left
  float padding_end = 0.f;    // after the last child
  bool fit_length = false;
  std::size_t fixed_count = 0;

  bool ticks() const override { return false; }
  // Places the children now and, with fit_length, sizes the element.
  void arrange();
  // Makes `child` the last child of this element and lays the line out again.
  Entity& add(Entity& child);
  // The length the line takes: both paddings, the children and the spaces between them.
  float length() const { return length_; }

private:
  float length_ = 0.f;
};

// How its stack places this child: the space before it in place of the stack's spacing (when not
// negative), or beside the child before it.
class StackPlace : public ComponentOf<StackPlace> {
public:
  float space_before = -1.f;
  bool beside_previous = false;
  bool ticks() const override { return false; }
};

// The base of what a canvas draws.
class Graphic : public Component {
public:
  Color color = Color::white();
  bool catches_pointer = true;  // takes presses (and blocks them from what lies under it)
  // Optional: its main texture offset and tiling move the picture within the element, and its
  // blend mode is used.
  std::shared_ptr<Material> material;

  struct Context;
  virtual void emit(const Context& ctx, DrawList& out) const = 0;

  void on_activate() override;
  void on_deactivate() override;
};

// How an image's sprite covers its box: stretched over it, as a nine-slice (corners kept, edges
// and middle stretched), or shown up to its fill amount.
enum class ImageFit : std::uint8_t { Stretch, NineSlice, Fill };
enum class FillMethod : std::uint8_t { Horizontal, Vertical };

class Image : public ComponentOf<Image, Graphic> {
public:
  std::shared_ptr<const Sprite> sprite;  // none: a plain rectangle of `color`
  ImageFit fit = ImageFit::Stretch;
  FillMethod fill_method = FillMethod::Horizontal;
  bool fill_from_end = false;  // fill from the right (top) instead of the left (bottom)
  bool preserve_aspect = false;
  float pixels_per_unit_multiplier = 1.f;  // sliced borders are this many times thinner

  // How much of a filled image shows, 0 (nothing) to 1 (all). Values past either end are held
  // at that end.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);

  // The sprite's own size in canvas units: its pixels over its pixels per unit.
  Vec2 native_size() const;
  // Gives the element its sprite's own size (anchors collapse to one point).
  void set_native_size();

  void emit(const Context& ctx, DrawList& out) const override;

private:
  float fill_amount_ = 1.f;
};

enum class Align : std::uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Centre,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

class Text : public ComponentOf<Text, Graphic> {
public:
  std::string text;
  float font_size = 32.f;  // canvas units
  bool bold = false;
  Align alignment = Align::Centre;
  bool wrap = false;  // break lines at the element's width
  bool shadow = false;
  Vec2 shadow_offset{2.f, -3.f};  // canvas units
  Color shadow_color{0.f, 0.f, 0.f, 0.55f};

  Text() = default;
  Text(const Text& o);  // the rendered picture is not shared with the clone

  void emit(const Context& ctx, DrawList& out) const override;
  // The rendered picture for a canvas scale (view pixels per canvas unit), made when the text,
  // its style or the scale changed since the last call.
  const std::shared_ptr<Texture>& texture_for(World& world, float scale, float wrap_units) const;

private:
  mutable std::shared_ptr<Texture> texture_;
  mutable std::string cached_text_;
  mutable TextStyle cached_style_;
};

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Disabled };

// A button: a click event, an enabled state (`interactable`) and a look for each state. The look
// tints the button's whole element (its children too) and shrinks it a little while pressed. A
// click needs a press and a release on the same button; a press that turns into a drag of a
// scroll view clicks nothing.
class Button : public ComponentOf<Button> {
public:
  bool interactable = true;
  Color normal_color = Color::white();
  Color highlighted_color{1.f, 1.f, 1.f, 1.f};
  Color pressed_color{0.72f, 0.72f, 0.78f, 1.f};
  Color disabled_color{0.42f, 0.42f, 0.46f, 0.65f};
  float pressed_scale = 0.94f;
  Event<> on_click;

  SelectionState state() const;
  Color tint() const;
  float scale() const { return state() == SelectionState::Pressed ? pressed_scale : 1.f; }

  void on_activate() override;
  void on_deactivate() override;

private:
  friend class UiSystem;
  bool pressed_ = false;  // held by a pointer that is over it
  bool hovered_ = false;
};

enum class MovementType : std::uint8_t {
  Unrestricted,
  Elastic,  // may be pulled past the ends and springs back
  Clamped,  // stops at the ends
};

// A scroll view: its `content` moves inside its `viewport` (its own rectangle unless set), by
// dragging with inertia and by the mouse wheel. The normalised position runs from 0 (the
// content's bottom end in view) to 1 (its top end in view). The content is a child of the
// viewport; give the viewport a ClipRect to cut the content off at its edges. The value-changed event fires once
// in each frame in which the content moved, with the normalised position.
class ScrollView : public ComponentOf<ScrollView> {
public:
  Ref<LayoutBox> content;
  Ref<LayoutBox> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movement_type = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float deceleration_rate = 0.135f;  // fraction of the speed left after one second
  float scroll_sensitivity = 48.f;   // canvas units per wheel notch
  Event<Vec2> on_value_changed;

  Vec2 normalized_position() const;
  // Values are held to 0..1; the move stops any inertia.
  void set_normalized_position(Vec2 p);
  float vertical_normalized_position() const { return normalized_position().y; }
  void set_vertical_normalized_position(float v);
  Vec2 velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  void stop_movement() { velocity_ = Vec2{0.f}; }

  // Driven by the event system, with pointer positions in view pixels.
  void begin_drag(Vec2 pixels);
  void drag(Vec2 pixels);
  void end_drag();
  // Positive: wheel turned away from the user. A turn of more than kMostNotches in one frame
  // (a huge or infinite amount from a script or a driver) moves as far as kMostNotches, which
  // the ends stop anyway; an amount that is not a number is ignored. The content's position
  // therefore stays a finite number within the view's reach.
  void scroll(float notches);
  static constexpr float kMostNotches = 1000.f;
  void late_step(float unscaled_dt);

  LayoutBox* viewport_rect() const;
  void on_activate() override;

private:
  struct Bounds {
    Rect view, content;
  };
  bool bounds(Bounds& out) const;  // in the viewport's rectangle space
  Vec2 offset_for(const Bounds& b, Vec2 delta) const;
  Vec2 to_content_parent(Vec2 pixels) const;
  void move_content_to(Vec2 anchored);

  bool dragging_ = false;
  Vec2 drag_start_local_{0.f};
  Vec2 content_start_{0.f};
  Vec2 velocity_{0.f};
  bool have_prev_ = false;
  Vec2 prev_position_{0.f};
  Rect prev_view_, prev_content_;
};

// A horizontal slider: a value from `min_value` to `max_value` that a press or a drag sets, the
// left end of its track giving the least and the right end the most. The track is the rectangle
// the handle travels in: the handle's parent (else the fill's parent, else the slider's own
// rectangle). `fill_rect` is anchored from its parent's left edge to the value and `handle_rect`
// at the value (their vertical anchors are the content's). A press on the slider or on anything
// under it takes the slider (unless a button lies nearer the graphic pressed): the value jumps to
// the pointer and follows it until the pointer lets go, and the press clicks nothing and drags no
// scroll view. `on_value_changed` fires once for every change, with the new value; `on_released`
// once when the pointer that held the slider lets go (or is cancelled), with the value then.
class Slider : public ComponentOf<Slider> {
public:
  bool interactable = true;
  float min_value = 0.f;
  float max_value = 1.f;
  bool whole_numbers = false;  // the value is rounded to a whole number
  Ref<LayoutBox> fill_rect;
  Ref<LayoutBox> handle_rect;
  Event<float> on_value_changed;
  Event<float> on_released;

  float value() const { return value_; }
  // Held to the range (and rounded when whole_numbers); a value that is not a number is ignored.
  // The event fires only when the value changes.
  void set_value(float v);
  void set_value_without_notify(float v);
  // 0 at the least value, 1 at the most (0 when the range is empty).
  float normalized_value() const;
  void set_normalized_value(float t);
  // A pointer holds the slider.
  bool held() const { return held_; }

  // Driven by the event system, with pointer positions in view pixels.
  void press(Vec2 pixels);
  void drag(Vec2 pixels);
  void release();

  void on_activate() override;
  void on_deactivate() override { held_ = false; }

private:
  float held_to_range(float v) const;
  bool assign(float v);  // true when the value changed
  void update_visuals();

  float value_ = 0.f;
  bool held_ = false;
};

// Its children are drawn, and take presses, only inside its rectangle (a scroll view's viewport).
class ClipRect : public ComponentOf<ClipRect> {
public:
  void on_activate() override;
  void on_deactivate() override;
};

// An entity shown and hidden as a whole: a dialog over the rest. Its operations "Show", "Hide"
// and "Toggle" can be bound to buttons by name.
class Popup : public ComponentOf<Popup> {
public:
  Popup();
  void Show() { entity().set_active(true); }
  void Hide() { entity().set_active(false); }
  void Toggle() { entity().set_active(!entity().active()); }
  bool shown() const { return entity().active_in_tree(); }
};

// What a graphic is drawn with.
struct Graphic::Context {
  glm::mat4 to_pixels{1.f};  // the element's pivot space to view pixels
  Rect rect;                 // the element's rectangle in its pivot space
  Color tint = Color::white();
  DrawState state;           // blend, clip; texture set by the graphic
  float canvas_scale = 1.f;  // view pixels per canvas unit
  World* world = nullptr;
};

// The event system: turns the frame's pointer input into presses, clicks, drags and wheel
// scrolls, then moves the scroll views. It runs as a stage of the frame (before the components'
// ticks), on unscaled time. Canvases install it when they are created.
class UiSystem : public Service, public Stage {
public:
  float drag_threshold = 10.f;  // view pixels a press moves before it becomes a drag

  void install(World& world);
  void step(World& world, float game_dt) override;
  static constexpr std::size_t kPointersAhead = 10;

  // The topmost element that catches the pointer under a point in view pixels, if any.
  Graphic* element_at(World& world, Vec2 pixels);

  // A button as a player sees it now: its entity's name, the first non-empty text at or under
  // it, its centre in view pixels and whether it takes presses.
  struct VisibleButton {
    Ref<Button> button;
    std::string name;
    std::string label;
    Vec2 centre{0.f};
    bool interactable = false;
  };
  // The buttons a press at their centre would reach, in drawing order: active and enabled,
  // under an enabled canvas, the centre inside the view and inside every mask above them, and
  // no other press target on top of them there.
  void visible_buttons(World& world, std::vector<VisibleButton>& out);

  // The canvases that are active and enabled, in the order they became so.
  const std::vector<const Canvas*>& canvases() const { return canvases_; }
  // The graphics that are active and enabled, in the order they became so: the only elements a
  // press can hit (those whose catches_pointer is set, under an active and enabled root canvas).
  // Kept as graphics come and go, so a press looks at them alone, not at the whole tree.
  const std::vector<Graphic*>& press_targets() const { return targets_; }
  // Counts changes of the interface that can move what lies under a still pointer: canvases,
  // graphics, buttons and masks coming or going (activation, enabling) and scroll views moving.
  std::uint64_t revision() const { return revision_; }
  void changed() { ++revision_; }

private:
  struct Pointer {
    int id = 0;
    bool down = false;
    Vec2 press_at{0.f};
    Ref<Button> press;
    Ref<ScrollView> drag_target;
    Ref<Slider> slider;  // held by this pointer: it takes the whole press
    bool dragging = false;
  };
  void pointer_down(World& world, int id, Vec2 at);
  void pointer_move(World& world, Pointer& p, Vec2 at);
  void pointer_up(World& world, Pointer& p, Vec2 at, bool cancelled);
  Pointer* find(int id);
  Button* button_at(World& world, Vec2 at);

  friend class ScrollView;
  friend class Canvas;
  friend class Graphic;
  bool installed_ = false;
  std::vector<const Canvas*> canvases_;
  std::vector<Graphic*> targets_;
  std::uint64_t revision_ = 0;
  // What the hover test last saw: it runs again only when one of them differs.
  struct HoverKey {
    Vec2 at{0.f};
    Vec2 view{0.f};
    std::uint64_t revision = 0;
    bool valid = false;
    bool operator==(const HoverKey& o) const {
      return valid && o.valid && at == o.at && view == o.view && revision == o.revision;
    }
  } hover_key_;
  std::vector<Ref<ScrollView>> scroll_views_;
  std::vector<Ref<Button>> marked_;  // buttons whose look this system set
  std::vector<Pointer> pointers_;
  Ref<Button> hovered_;
};

// Adds every canvas to the draw list (after the world).
void emit_canvases(World& world, DrawList& out);

// Convenience for content code: an entity with a LayoutBox under `parent`.
Entity& create_element(World& world, std::string name, Entity& parent);

}  // namespace sd::ui
