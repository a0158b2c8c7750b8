#include "platform/web/web_backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app/app.hpp"
#include "platform/app/application.hpp"
#include "platform/app/draw_frame.hpp"
#include "platform/input/haptics.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_text.hpp"

namespace sd::web {

static_assert(sizeof(Vertex) == 20, "the page reads vertices as 5 words: x, y, rgba, u, v");
// The page finds colour and uv by fixed byte offsets, so reordering the fields would break drawing
// even with the size unchanged.
static_assert(offsetof(Vertex, color) == 8 && offsetof(Vertex, uv) == 12);

namespace {
WebBackend* g_current = nullptr;

struct KeyName {
  std::string_view code;
  Key key;
};
// clang-format off
constexpr KeyName kKeys[] = {
    {"ArrowUp", Key::Up},     {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right},
    {"KeyW", Key::W},         {"KeyA", Key::A},         {"KeyS", Key::S},         {"KeyD", Key::D},
    {"KeyP", Key::P},         {"KeyE", Key::E},         {"KeyB", Key::B},         {"KeyQ", Key::Q},
    {"Space", Key::Space},    {"Enter", Key::Enter},    {"NumpadEnter", Key::Enter}, {"Escape", Key::Back},
    {"ShiftLeft", Key::Shift}, {"ShiftRight", Key::Shift}, {"F2", Key::F2},
};
// clang-format on
}  // namespace

// Compares the code with each table entry in turn; several codes may lead to one key, as both
// shift keys do. On false, out is left unwritten.
bool key_of_code(std::string_view code, Key& out) {
  for (const KeyName& k : kKeys)
    if (k.code == code) {
      out = k.key;
      return true;
    }
  return false;
}

// --- Events ---------------------------------------------------------------------------------------

void EventQueue::apply(Input& in, int view_x, int view_y) {
  // Leftovers of the previous frame come first: its fingers no longer count as just begun, and its
  // held-over lifts end before any new event is applied.
  for (Finger& f : fingers_) f.began_this_frame = false;
  for (const auto& [id, at] : lifts_) in.touch_event(id, at, TouchPhase::Ended);
  lifts_.clear();
  const Vec2 corner{static_cast<float>(view_x), static_cast<float>(view_y)};
  auto find = [this](int page_id) {
    return std::find_if(fingers_.begin(), fingers_.end(), [page_id](const Finger& f) { return f.page_id == page_id; });
  };
  for (const Event& e : events_) {
    const Vec2 at = Vec2{e.x, e.y} - corner;
    switch (e.kind) {
      case Kind::MouseMove: in.move_mouse(at); break;
      case Kind::MouseDown:
        // The pointer moves before the button changes, so the press lands at the event's own
        // position and not at the last reported one.
        in.move_mouse(at);
        in.press_mouse(e.a);
        break;
      case Kind::MouseUp:
        in.move_mouse(at);
        in.release_mouse(e.a);
        break;
      case Kind::Wheel: in.scroll(e.x); break;
      case Kind::TouchDown: {
        if (auto old = find(e.a); old != fingers_.end()) {
          // A lift we never saw: that contact ends before the new one begins.
          in.touch_event(old->id, old->at, TouchPhase::Cancelled);
          fingers_.erase(old);
        }
        // A finger over the limit is never stored, so its later moves and lift find no entry and
        // are dropped too.
        if (fingers_.size() >= static_cast<std::size_t>(Input::kMaxTouches)) break;
        // Each contact gets a fresh id, because the page may use a finger id again while the lift
        // of its earlier contact is still waiting in lifts_.
        const int id = next_id_++;
        fingers_.push_back({e.a, id, at, true});
        in.touch_event(id, at, TouchPhase::Began);
        break;
      }
      case Kind::TouchMove: {
        auto f = find(e.a);
        if (f == fingers_.end()) break;
        f->at = at;
        in.touch_event(f->id, at, TouchPhase::Moved);
        break;
      }
      case Kind::TouchUp:
      case Kind::TouchCancel: {
        auto f = find(e.a);
        if (f == fingers_.end()) break;
        f->at = at;
        if (e.kind == Kind::TouchCancel) {
          in.touch_event(f->id, at, TouchPhase::Cancelled);
        } else if (f->began_this_frame) {
          in.touch_event(f->id, at, TouchPhase::Moved);  // keeps its began phase, takes the last position
          // Only the lift waits; the finger itself is erased below, so the same page id can go
          // down again within this frame.
          lifts_.emplace_back(f->id, at);
        } else {
          in.touch_event(f->id, at, TouchPhase::Ended);
        }
        fingers_.erase(f);
        break;
      }
      case Kind::KeyDown: {
        const Key k = static_cast<Key>(e.a);
        if (std::find(held_.begin(), held_.end(), k) != held_.end()) break;  // the system's repeat
        held_.push_back(k);
        in.hold_key(k);
        break;
      }
      case Kind::KeyUp: {
        const Key k = static_cast<Key>(e.a);
        // A key that is not held is simply not found here, and the release is passed on
        // regardless.
        held_.erase(std::remove(held_.begin(), held_.end(), k), held_.end());
        in.release_key(k);
        break;
      }
      case Kind::BackPress: in.press_key(Key::Back); break;
    }
  }
  events_.clear();
}

// Cancels the fingers where they were last seen, then lets go of the keys and of mouse buttons 0
// to 2. Both lists are emptied, so a late lift from the page finds no finger, and the next key
// down counts as a new press and not as a repeat.
void EventQueue::release_all(Input& in) {
  for (const Finger& f : fingers_) in.touch_event(f.id, f.at, TouchPhase::Cancelled);
  fingers_.clear();
  for (Key k : held_) in.release_key(k);
  held_.clear();
  for (int b = 0; b < 3; ++b)
    if (in.mouse_button(b)) in.release_mouse(b);
}

// --- The backend ----------------------------------------------------------------------------------

WebBackend::WebBackend(std::string assets_dir) : assets_dir_(std::move(assets_dir)) {}

WebBackend::~WebBackend() {
  // Cleared only if it still points here, so destroying an older backend does not cut off one
  // opened after it.
  if (g_current == this) g_current = nullptr;
  for (auto& [uid, c] : textures_) host::texture_free(c.id);
}

namespace {
// The pulses the game asks for, on the phone's motor: the browser's vibration has a length and
// no strength, so a weak pulse is a shorter one.
class PhoneHaptics : public Haptics {
protected:
  void play(const Pulse& p) override {
    host::vibrate(std::max(1, static_cast<int>(static_cast<float>(p.milliseconds) * p.strength)));
  }
};
}  // namespace

WebBackend* WebBackend::current() { return g_current; }

bool WebBackend::open(World& world) {
  g_current = this;
  const std::string fonts = assets_dir_ + "/fonts";
  world.set_service<TextRasterizer, StbText>(
      std::make_unique<StbText>(fonts + "/DejaVuSans.ttf", fonts + "/DejaVuSans-Bold.ttf"));
  world.set_service<AudioDevice, WebAudio>(std::make_unique<WebAudio>(world));
  Application::of(world).quits_to_page = true;
  world.set_service<Haptics, PhoneHaptics>(std::make_unique<PhoneHaptics>());
  Application::of(world).url_opener = [](const std::string& url) {
    return host::open_url(url.data(), static_cast<std::uint32_t>(url.size())) != 0;
  };
  set_canvas(canvas_w_, canvas_h_);
  Screen& s = world.service<Screen>();
  s.width = view_.w;
  s.height = view_.h;
  return true;
}

// Width and height are kept at 1 or more, both for the canvas and for the view, so a collapsed
// canvas cannot lead to an empty view.
void WebBackend::set_canvas(int width, int height) {
  canvas_w_ = std::max(width, 1);
  canvas_h_ = std::max(height, 1);
  view_ = letterbox(canvas_w_, canvas_h_, 9.f / 16.f);
  view_.w = std::max(view_.w, 1);
  view_.h = std::max(view_.h, 1);
}

void WebBackend::set_frame_seconds(float dt) {
  // Written as a negated comparison so that NaN becomes 0 as well. A stall of 0.25 s is then cut
  // to 0.1 s by the line below.
  if (!(dt > 0.f)) dt = 0.f;
  next_dt_ = std::min(dt, kMaxFrameSeconds);
}

// Starts the input's frame before applying events to it, and uses the same view for the screen
// size and for the event positions.
bool WebBackend::poll(World& world) {
  Input& in = world.service<Input>();
  Screen& s = world.service<Screen>();
  s.width = view_.w;
  s.height = view_.h;
  in.begin_frame();
  events_.apply(in, view_.x, view_.y);
  Application& app = Application::of(world);
  // app.focused() still holds the previous frame's state, so this runs once, on the change to
  // unfocused. It has to come after apply, which may just have added fingers or keys, and before
  // set_focused overwrites the old state.
  if (!focused_ && app.focused()) events_.release_all(in);
  app.set_focused(focused_);
  if (auto* sound = dynamic_cast<WebAudio*>(world.find_service<AudioDevice>())) sound->set_focused(focused_);
  return true;  // the page closing ends the module with it
}

// Returns the page's id for a texture, uploading its pixels if needed, or 0 when there are none to
// show. Ids start at 1, which leaves 0 free to mean plain colour in a draw command.
std::uint32_t WebBackend::texture_for(const std::shared_ptr<const Texture>& t) {
  if (!t || !t->image().has_pixels() || t->width() <= 0 || t->height() <= 0) return 0;
  const Image& img = t->image();
  // The page reads four bytes per pixel, so a 10 by 10 image needs at least 400; a shorter buffer
  // would be read past its end.
  if (img.rgba.size() < static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4) return 0;
  Cached& c = textures_[t->uid()];
  // A new entry has id 0 and is therefore uploaded even if the texture's version is also 0. A
  // changed version keeps its id and replaces the pixels under it.
  if (c.id && c.version == t->version()) return c.id;
  if (!c.id) c.id = next_texture_++;
  Image scratch;
  const Image& pixels = upload_pixels(img, scratch);
  host::texture_upload(c.id, pixels.width, pixels.height, pixels.rgba.data(), t->smooth ? 1 : 0);
  c.version = t->version();
  c.owner = t;
  return c.id;
}

// Frees page textures whose owner has expired. The cache holds weak references, so it does not
// keep a texture alive itself.
void WebBackend::sweep() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      host::texture_free(it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void WebBackend::present(World& world) {
  if (++frames_since_sweep_ >= 120) {
    frames_since_sweep_ = 0;
    sweep();
  }
  build_draw_list(world, view_.w, view_.h, list_);
  // Indices become absolute, so the page draws each batch from one vertex buffer.
  indices_.clear();
  commands_.clear();
  indices_.reserve(list_.indices.size());
  for (const DrawBatch& b : list_.batches) {
    if (b.index_count == 0) continue;
    if (b.first_vertex + b.vertex_count > list_.vertices.size() || b.first_index + b.index_count > list_.indices.size())
      continue;
    std::uint32_t tex = 0;
    if (b.texture) {
      tex = texture_for(b.texture);
      if (!tex) continue;  // nothing to show (no pixels)
    }
    host::DrawCommand c;
    c.texture = tex;
    c.additive = b.blend == BlendMode::Additive ? 1 : 0;
    if (b.clipped) {
      c.clip_x = b.clip.x;
      c.clip_y = b.clip.y;
      c.clip_w = b.clip.w;
      c.clip_h = b.clip.h;
    }
    c.first_index = static_cast<std::uint32_t>(indices_.size());
    bool ok = true;
    for (std::uint32_t i = 0; i < b.index_count; ++i) {
      const std::int32_t rel = list_.indices[b.first_index + i];
      if (rel < 0 || static_cast<std::uint32_t>(rel) >= b.vertex_count) {
        ok = false;
        break;
      }
      indices_.push_back(b.first_vertex + static_cast<std::uint32_t>(rel));
    }
    if (!ok) {
      indices_.resize(c.first_index);
      continue;
    }
    c.index_count = b.index_count;
    commands_.push_back(c);
  }
  const Color8 bg = Color8::from(list_.background);
  const std::uint32_t rgba = std::uint32_t(bg.r) << 24 | std::uint32_t(bg.g) << 16 | std::uint32_t(bg.b) << 8 | 255u;
  host::draw(view_.x, view_.y, view_.w, view_.h, rgba, list_.vertices.data(),
             static_cast<std::uint32_t>(list_.vertices.size()), indices_.data(),
             static_cast<std::uint32_t>(indices_.size()), commands_.data(),
             static_cast<std::uint32_t>(commands_.size()));
}

}  // namespace sd::web

// --- What the page calls ------------------------------------------------------------------------

namespace {
using sd::web::EventQueue;
using sd::web::WebBackend;

// Events that arrive while no backend is open are dropped.
void push(EventQueue::Kind kind, int a, float x, float y) {
  if (WebBackend* b = WebBackend::current()) b->events().push({kind, a, x, y});
}

char g_scratch[256];
}  // namespace

#define SD_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// A buffer the page writes short strings into (a key's code) before a call that reads them.
SD_EXPORT(sd_scratch) char* sd_scratch() { return g_scratch; }
SD_EXPORT(sd_scratch_size) int sd_scratch_size() { return static_cast<int>(sizeof g_scratch); }

SD_EXPORT(sd_canvas) void sd_canvas(int width, int height) {
  if (WebBackend* b = WebBackend::current()) b->set_canvas(width, height);
}
SD_EXPORT(sd_focus) void sd_focus(int focused) {
  if (WebBackend* b = WebBackend::current()) b->set_focused(focused != 0);
}
// Positions in canvas pixels; button 0 primary, 1 secondary, 2 middle.
SD_EXPORT(sd_mouse) void sd_mouse(int what, int button, float x, float y) {
  if (button < 0 || button > 2) return;
  const auto kind = what == 1   ? EventQueue::Kind::MouseDown
                    : what == 2 ? EventQueue::Kind::MouseUp
                                : EventQueue::Kind::MouseMove;
  push(kind, button, x, y);
}
SD_EXPORT(sd_wheel) void sd_wheel(float amount) { push(EventQueue::Kind::Wheel, 0, amount, 0.f); }
// what: 0 down, 1 moved, 2 up, 3 cancelled (the system took the finger).
SD_EXPORT(sd_touch) void sd_touch(int what, int finger, float x, float y) {
  static constexpr EventQueue::Kind kinds[] = {EventQueue::Kind::TouchDown, EventQueue::Kind::TouchMove,
                                               EventQueue::Kind::TouchUp, EventQueue::Kind::TouchCancel};
  if (what < 0 || what > 3) return;
  push(kinds[what], finger, x, y);
}
// The key whose KeyboardEvent.code the page wrote into the scratch buffer (`length` bytes).
// Returns whether the game uses it (the page then keeps the browser from acting on it).
SD_EXPORT(sd_key) int sd_key(int down, int length) {
  if (length < 0 || length > static_cast<int>(sizeof g_scratch)) return 0;
  sd::Key k;
  if (!sd::web::key_of_code(std::string_view(g_scratch, static_cast<std::size_t>(length)), k)) return 0;
  push(down ? EventQueue::Kind::KeyDown : EventQueue::Kind::KeyUp, static_cast<int>(k), 0.f, 0.f);
  return 1;
}
// The system's back gesture or the browser's back button.
SD_EXPORT(sd_back) void sd_back() { push(EventQueue::Kind::BackPress, 0, 0.f, 0.f); }
