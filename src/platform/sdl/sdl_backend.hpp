// The window backend: an SDL window with a renderer, the letterboxed 9:16 view inside it, input
// from SDL events, measured frame times and screenshots.
//
// main.cpp runs the window backend unless --headless; --headless with --screenshot runs
// OffscreenBackend (the headless backend's fixed frames plus SDL_ttf text), which draws its last
// frame with SDL's software renderer on a 720 x 1280 surface and needs no display. Unless
// SDL_VIDEODRIVER names one, the window backend offers SDL only drivers that show a window (X11
// with DISPLAY, Wayland with its socket); when none starts, one `stardrift: error:` line says how to play
// (headless, or under xvfb-run) and the run ends with 1.
//
// Renderer. A resizable, high-DPI window with an accelerated renderer and vertical sync, falling
// back to the software renderer. Where OpenGL would only be Mesa's software rasteriser, SDL's
// software renderer is faster and spares the GL libraries' load time and memory: the first start
// on a display chooses from what the display offers (guess_renderer; no OpenGL context is made
// to find out), and should an accelerated guess meet a software OpenGL after all (GL_RENDERER
// names llvmpipe, softpipe or swrast: is_software_gl) the window is made again for the software
// renderer. The choice is kept per video driver and display in renderer.txt of the cache folder;
// STARDRIFT_RENDERER=software|accelerated decides instead, and a set SDL_RENDER_DRIVER leaves it
// to SDL.
//
// Placement. The plain window's size (the stored one, or the largest 9:16 size that fits the
// display comfortably when none is stored or the stored one does not fit: platform/app/window_size.hpp;
// at least 180 x 320) and fullscreen (desktop fullscreen, the view letterboxed in it), toggled
// by F11 or Alt+Enter at frame step 9. on_placement_changed hears a fullscreen change at once and
// a resize once it has stood for kSettleFrames (30) frames or the backend closes; sizes while
// fullscreen, maximised or minimised are not taken. main.cpp stores them (services/window_prefs).
// Frame time is measured and capped at kMaxFrameSeconds (0.1 s).
//
// Pacing (the rules are platform/app/redraw.hpp's). Every frame the world steps and its draw list
// is built; the window is drawn and presented only when the picture would change, and a calm drift
// at most kCalmRate times a second. With focus the loop runs at the world's target frame rate:
// the display paces a presented frame when vertical sync works, otherwise (and for a frame not
// presented) the backend sleeps out the rest of the frame. Without focus the loop runs at
// kUnfocusedRate (kIdleRate when the game is paused), minimised or hidden at kIdleRate without
// drawing; it then waits in
// SDL_WaitEventTimeout, so that any event (but the pointer passing over the unfocused window)
// starts the next frame at once, and the event is kept for that frame's poll. An uncovered,
// restored or resized window is drawn on its next frame. The run report's `window` object counts
// the frames presented (`frames_presented`).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/app/app.hpp"
#include "platform/app/redraw.hpp"
#include "platform/formats/image.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/render/graphics.hpp"
#include "platform/sdl/sdl_draw.hpp"
#include "platform/sdl/sdl_input.hpp"

namespace sd::sdl {

struct WindowSettings {
  std::string title = "Stardrift";
  // The size the window opens with (held to the display's usable area) and whether it opens
  // fullscreen.
  WindowPlacement placement;
  bool vsync = true;
  std::string assets_dir;  // where fonts/ is; empty: found from the executable's place
  Image icon;              // the window's icon (RGBA); none: the system's
  // Told when the player toggles fullscreen (at once) or resizes the window (once the size has
  // stood for kSettleFrames frames, and when the backend closes). Sizes while fullscreen or maximised are
  // not reported: the placement keeps the last plain window's size.
  std::function<void(const WindowPlacement&)> on_placement_changed;
};

// How many frames a new window size must stand before it is reported (a drag at the window's
// edge resizes it on every frame, and every report is a write of the preference file).
inline constexpr int kSettleFrames = 30;

// The longest frame the game is told about: a stall (a dragged window, a breakpoint) is not
// passed on as one long step that would make everything jump.
inline constexpr float kMaxFrameSeconds = 0.1f;

// The smallest window: the view stays large enough to read.
inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 320;

// True when an OpenGL renderer string (GL_RENDERER) names one of Mesa's software rasterisers.
bool is_software_gl(const std::string& gl_renderer);

// What a display offers for drawing, found without making an OpenGL context.
struct DisplayFacts {
  std::string video_driver;       // SDL's name for it: "x11", "wayland", "windows", ...
  bool direct_rendering = false;  // the X server offers DRI3 or DRI2 (Mesa's drivers on a GPU)
  bool vendor_gl = false;         // the X server offers NVIDIA's own GLX
  bool render_node = false;       // /dev/dri holds a render node
};
// The renderer the game chooses from those facts: "accelerated" where a GPU can draw, else
// "software" (an X server that offers neither direct rendering with a render node nor a vendor's
// GLX, such as a virtual one, would only give Mesa's software OpenGL).
const char* guess_renderer(const DisplayFacts& display);

class WindowBackend final : public Backend {
public:
  explicit WindowBackend(WindowSettings settings = {});
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  bool open(World& world) override;
  bool poll(World& world) override;
  float frame_seconds() override;
  void present(World& world) override;
  bool save_screenshot(World& world, const std::string& png_path) override;
  const char* name() const override { return "sdl"; }

  // Statistics of the last frame drawn.
  int last_draw_calls() const { return last_draw_calls_; }
  // Frames shown in the window since it opened.
  long long frames_presented() const { return presented_; }
  std::size_t last_quads() const { return redraw_.shown_list().quad_count(); }
  bool vsync_active() const { return vsync_active_; }
  const char* renderer_name() const;
  SDL_Window* window() const { return window_; }
  // The placement as it stands: the plain window's size and whether it is fullscreen now.
  const WindowPlacement& placement() const { return placement_; }
  // Fullscreen on the desktop's resolution (the view letterboxed inside it), or back to the
  // window. F11 and Alt+Enter (Key::F11 in the frame's input) toggle it at the end of the frame.
  void set_fullscreen(bool on);

private:
  void update_view(World& world);
  void note_window_size();
  void report_placement();
  void render(World& world);
  void handle_event(const SDL_Event& e, World& world, Input& in, bool& open);
  void limit_frame_rate(World& world, bool presented);
  void wait_for_events(Uint64 until);

  WindowSettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Drawer> drawer_;
  InputTranslator input_;
  DrawList list_;
  SDL_Rect view_{0, 0, 0, 0};
  bool sdl_started_ = false;
  bool pads_started_ = false;
  WindowPlacement placement_;
  WindowPlacement reported_;
  int settling_ = 0;                                            // frames an unreported size has stood; 0: none waits
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the run report's contributor
  bool vsync_active_ = false;
  bool has_focus_ = true;
  bool minimised_ = false;
  Uint64 last_counter_ = 0;
  Uint64 due_ = 0;            // when the frame now running was due to start; 0: not paced
  float last_seconds_ = 0.f;  // the frame's length, as frame_seconds gave it
  int last_draw_calls_ = 0;
  long long presented_ = 0;
  RedrawRule redraw_;
  bool touched_ = false;  // the player gave input during this frame's poll
  // Events taken while waiting for the next frame, handled first by the next poll.
  std::array<SDL_Event, 64> held_{};
  std::size_t held_count_ = 0;
};

// Headless frames (fixed 1/60 s, no window, no audio device) whose screenshot is drawn off
// screen: SDL's software renderer on a surface of the view's size, which needs no display. Text
// is drawn with the shipped fonts.
class OffscreenBackend final : public Backend {
public:
  explicit OffscreenBackend(std::string assets_dir = {});
  bool open(World& world) override;
  bool poll(World& world) override { return headless_.poll(world); }
  float frame_seconds() override { return headless_.frame_seconds(); }
  bool save_screenshot(World& world, const std::string& png_path) override;
  const char* name() const override { return "headless"; }

private:
  HeadlessBackend headless_;
  std::string assets_dir_;
};

// Where the game's assets are: `given` when set, else the folder Resources::locate finds (the
// installed data, or assets/ beside the executable); empty when there is none.
std::string find_assets_dir(const std::string& given);

// The backend a normal start uses: the window opens with `placement` and `icon` and tells
// `on_placement_changed` what the player changes (see WindowSettings).
std::unique_ptr<Backend> make_window_backend(const Options& options, const WindowPlacement& placement = {},
                                             std::function<void(const WindowPlacement&)> on_placement_changed = {},
                                             Image icon = {});
// The backend of a headless run that saves a screenshot.
std::unique_ptr<Backend> make_offscreen_backend(const Options& options);

}  // namespace sd::sdl
