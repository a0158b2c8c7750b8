// The browser backend: the game in a canvas of a web page. The page owns the loop (one exported
// frame call per display refresh) and hands the module its events through exported functions;
// the module draws the frame's draw list through the page's WebGL2 (web_host.hpp), text with
// the shipped fonts (web_text.hpp) and sound through the page's WebAudio (web_audio.hpp).
//
// present builds the frame's draw list as the desktop does, rebases each batch's indices to
// absolute 32-bit ones and hands the page the vertices, the indices and one DrawCommand per batch
// (texture, blend mode, clip, index range); textures go up on first use and when their version
// changes (bleed_edges first) and are freed when their owner is gone (swept every 120 frames).
// The page draws with one WebGL2 shader, straight-alpha or additive blending, and scissor clips,
// in a canvas of the window's size in device pixels. Events are queued in canvas pixels and
// applied at the frame's poll (EventQueue): pen and touch pointers are fingers (one that goes down
// and up in one frame ends in the next), mouse events the mouse; the browser's back arrives as a
// popstate and presses the back key; losing focus or visibility lifts every finger and key and
// holds the sound. Text (StbText) lays lines out as SDL_ttf does; sound (WebAudio) keeps the
// silent device's voice table for timing and hands each clip's PCM to the page once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/app/backend.hpp"
#include "platform/input/input.hpp"
#include "platform/render/graphics.hpp"
#include "platform/web/web_host.hpp"

namespace sd::web {

// The events of one frame as the page reports them, in canvas pixels, before they reach the
// frame's input. A finger that goes down and up within one frame is reported as began in that
// frame and ended in the next, so no touch skips its began phase.
class EventQueue {
public:
  // clang-format off
  enum class Kind : std::uint8_t { MouseMove, MouseDown, MouseUp, Wheel, TouchDown, TouchMove, TouchUp, TouchCancel,
                                   KeyDown, KeyUp, BackPress };
  // clang-format on
  struct Event {
    Kind kind;
    int a = 0;  // mouse button, finger id of the page, or key
    float x = 0.f, y = 0.f;
  };
  void push(const Event& e) { events_.push_back(e); }
  // Applies the queued events to the frame's input; positions are moved into the view by
  // subtracting its corner. Clears the queue.
  void apply(Input& in, int view_x, int view_y);
  // Every finger still down is cancelled and every key let go (the page lost focus or was hidden).
  void release_all(Input& in);
  std::size_t fingers_down() const { return fingers_.size(); }

private:
  struct Finger {
    int page_id;
    int id;
    Vec2 at;
    bool began_this_frame;
  };
  std::vector<Event> events_;
  std::vector<Finger> fingers_;
  std::vector<std::pair<int, Vec2>> lifts_;  // lifts held over to the next frame
  std::vector<Key> held_;
  int next_id_ = 1;
};

// The key a page's KeyboardEvent.code names, or false for keys the game does not use.
bool key_of_code(std::string_view code, Key& out);

class WebBackend final : public Backend {
public:
  explicit WebBackend(std::string assets_dir);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool open(World& world) override;
  bool poll(World& world) override;
  float frame_seconds() override { return next_dt_; }
  void present(World& world) override;
  const char* name() const override { return "web"; }

  // From the page: the canvas's size in device pixels, the coming frame's time, focus.
  void set_canvas(int width, int height);
  void set_frame_seconds(float dt);
  void set_focused(bool focused) { focused_ = focused; }
  EventQueue& events() { return events_; }

  static WebBackend* current();  // the open backend the page's calls reach; null before open

private:
  struct Cached {
    std::weak_ptr<const Texture> owner;
    std::uint32_t id = 0;
    std::uint32_t version = 0;
  };
  std::uint32_t texture_for(const std::shared_ptr<const Texture>& t);
  void sweep();

  std::string assets_dir_;
  EventQueue events_;
  DrawList list_;
  RectI view_{0, 0, 1, 1};
  int canvas_w_ = 720, canvas_h_ = 1280;
  float next_dt_ = 1.f / 60.f;
  bool focused_ = true;
  std::unordered_map<std::uint64_t, Cached> textures_;
  std::uint32_t next_texture_ = 1;
  int frames_since_sweep_ = 0;
  std::vector<std::uint32_t> indices_;
  std::vector<host::DrawCommand> commands_;
};

// The longest frame the game is told about (a tab in the background, a stall).
inline constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace sd::web
