#include "platform/sdl/sdl_backend.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/app/application.hpp"
#include "platform/app/draw_frame.hpp"
#include "platform/input/haptics.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/sdl/desktop_window.hpp"
#include "platform/sdl/png_file.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/resources.hpp"

namespace sd::sdl {

namespace fs = std::filesystem;

bool is_software_gl(const std::string& gl_renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl_renderer.find(name) != std::string::npos) return true;
  return false;
}

// The game's asset folder, found as the text resources find it.
std::string find_assets_dir(const std::string& given) {
  if (!given.empty()) return given;
  const std::string found = Resources::locate(given);
  return found.empty() ? std::string("assets") : found;
}

namespace {

// The pulses the game asks for, as rumble on the controllers the window has opened; nothing once
// the window is closed.
class PadHaptics : public Haptics {
public:
  PadHaptics(InputTranslator& input, const std::shared_ptr<bool>& alive) : input_(input), alive_(alive) {}

protected:
  void play(const Pulse& p) override {
    const std::shared_ptr<bool> open = alive_.lock();
    if (open && *open) input_.rumble(p.strength, p.milliseconds);
  }

private:
  InputTranslator& input_;
  std::weak_ptr<bool> alive_;
};

bool set_in_environment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// --- The renderer's choice ----------------------------------------------------------------------
// SDL's accelerated renderer is the better one on a real GPU. Where the only OpenGL is Mesa's
// software rasteriser (llvmpipe, softpipe: a virtual display, a machine without a GPU driver) it
// is slower than SDL's own software renderer and loading it costs a quarter of a second and some
// 60 MB. The first start on a display tries the accelerated renderer and asks OpenGL for its
// renderer string; the choice is kept in the cache folder for that video driver and display,
// so later starts go straight to it. STARDRIFT_RENDERER=software|accelerated decides instead,
// and so does SDL_RENDER_DRIVER (SDL's own choice of driver).

// $XDG_CACHE_HOME/stardrift, else ~/.cache/stardrift; empty when neither is known.
fs::path cache_dir() { return DataFolder::cache_default("stardrift"); }

// What the choice is kept under: the video driver and the display it shows on.
std::string renderer_key() {
  std::string key = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    key += std::string(" ") + var + "=" + (v ? v : "");
  }
  return key;
}

// The kept choice for `key`: "software", "accelerated" or empty (none kept, or a file that does
// not read as ours).
std::string kept_renderer(const std::string& key) {
  const fs::path dir = cache_dir();
  if (dir.empty()) return {};
  std::FILE* f = std::fopen((dir / "renderer.txt").string().c_str(), "rb");
  if (!f) return {};
  std::string found;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const std::size_t tab = s.rfind('\t');
    if (tab == std::string::npos || s.compare(0, tab, key) != 0 || tab != key.size()) continue;
    const std::string choice = s.substr(tab + 1);
    if (choice == "software" || choice == "accelerated") found = choice;
  }
  std::fclose(f);
  return found;
}

// Keeps the choice for `key`, with the other keys' lines; a failed write only costs the next
// start another try.
void keep_renderer(const std::string& key, const std::string& choice) {
  const fs::path dir = cache_dir();
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string keep;
  if (std::FILE* f = std::fopen((dir / "renderer.txt").string().c_str(), "rb")) {
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      const std::string s(line);
      if (s.size() > key.size() && s.compare(0, key.size(), key) == 0 && s[key.size()] == '\t') continue;
      if (!s.empty() && s.back() == '\n') keep += s;
    }
    std::fclose(f);
  }
  keep += key + "\t" + choice + "\n";
  const fs::path tmp = dir / "renderer.txt.tmp";
  std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
  if (!f) return;
  const bool written = std::fwrite(keep.data(), 1, keep.size(), f) == keep.size();
  if (std::fclose(f) != 0 || !written) {
    fs::remove(tmp, ec);
    return;
  }
  fs::rename(tmp, dir / "renderer.txt", ec);
}

// True when the renderer is SDL's software one, or draws through an OpenGL whose renderer
// string names one of Mesa's software rasterisers.
bool renders_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  const std::string name = info.name ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;  // Direct3D, Metal, ...: a GPU's
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = get_string(kGlRenderer);
  if (!text) return false;
  const std::string gl(reinterpret_cast<const char*>(text));
  return is_software_gl(gl);
}

// The video drivers SDL was built with that can show a window here, best first, as a list for
// SDL_HINT_VIDEODRIVER. The off-screen and dummy drivers show nothing; the X11 driver needs
// DISPLAY, and Wayland a socket name or the runtime folder its default socket is in (testing
// these first keeps the display libraries from printing their own complaints).
std::string drivers_that_show_a_window() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* d = SDL_GetVideoDriver(i);
    if (!d) continue;
    const std::string name(d);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "x11" && !set_in_environment("DISPLAY")) continue;
    if (name == "wayland" && !set_in_environment("WAYLAND_DISPLAY") && !set_in_environment("XDG_RUNTIME_DIR")) continue;
    if (list.find(name) != std::string::npos) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

void say_no_display(const std::string& why) {
  std::fprintf(
      stderr,
      "stardrift: error: no display to open the game's window on (%s): play headless with `stardrift --headless`, "
      "or in a virtual display with `xvfb-run -a stardrift`\n",
      why.c_str());
}

// Writes `s` (RGBA32) as an opaque PNG: what a renderer leaves in the alpha channel is not
// meant to be seen.
bool save_opaque_png(SDL_Surface* s, const std::string& path) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) row[x * 4 + 3] = 255;
  }
  std::string why;
  if (save_png(static_cast<const std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, path, &why)) return true;
  std::fprintf(stderr, "stardrift: error: cannot save the screenshot %s: %s\n", path.c_str(), why.c_str());
  return false;
}

}  // namespace

WindowBackend::WindowBackend(WindowSettings settings) : settings_(std::move(settings)) {}

WindowBackend::~WindowBackend() {
  *alive_ = false;
  if (window_) {
    note_window_size();
    report_placement();  // a size still settling is kept too
  }
  input_.close_controllers();
  if (pads_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  drawer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* WindowBackend::renderer_name() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
  return info.name;
}

bool WindowBackend::open(World& world) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not also a finger
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger is also the mouse, as on a phone
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // A driver named in SDL_VIDEODRIVER is the user's choice and is used as it is. Otherwise only
  // drivers that show a window are tried: without a display the game says so and ends, instead
  // of running unseen on the off-screen driver that SDL falls back to.
  const bool display_named = set_in_environment("DISPLAY") || set_in_environment("WAYLAND_DISPLAY");
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    const std::string drivers = drivers_that_show_a_window();
    if (drivers.empty()) {
      say_no_display(display_named ? "no video driver that shows a window" : "DISPLAY is not set");
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    say_no_display(display_named ? std::string("SDL: ") + SDL_GetError() : std::string("DISPLAY is not set"));
    return false;
  }
  sdl_started_ = true;
  // Controllers are a bonus: without the facility the game plays with the keyboard and pointer.
  pads_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  placement_ = opening_placement(settings_.placement, window_limits(kMinWindowWidth, kMinWindowHeight));
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (placement_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const auto make_window = [&] {
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               placement_.width, placement_.height, flags);
    if (!window_) {
      std::fprintf(stderr, "stardrift: error: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    return true;
  };
  if (!make_window()) return false;
  placement_.fullscreen =
      (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  reported_ = placement_;  // what it opened with is no change of the player's
  const Uint32 vsync = settings_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // The software renderer draws into the window's own surface, never through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::string choice;
  if (const char* forced = std::getenv("STARDRIFT_RENDERER");
      forced && (std::string(forced) == "software" || std::string(forced) == "accelerated"))
    choice = forced;
  const bool sdl_chooses = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  const std::string key = renderer_key();
  if (choice.empty() && !sdl_chooses) choice = kept_renderer(key);
  if (choice != "software") {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ && choice.empty() && !sdl_chooses) {
      const bool software = renders_in_software(renderer_);
      keep_renderer(key, software ? "software" : "accelerated");
      if (software) {
        // A window that has had an OpenGL context keeps its OpenGL visual: a fresh one for the
        // software renderer.
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (!make_window()) return false;
      }
    }
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::fprintf(stderr, "stardrift: error: cannot make a renderer: %s\n", SDL_GetError());
    return false;
  }
  show_window_icon(window_, settings_.icon);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0)
    vsync_active_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
  drawer_ = std::make_unique<Drawer>(renderer_);

  const std::string assets = find_assets_dir(settings_.assets_dir);
  const std::string fonts = (fs::path(assets) / "fonts").string();
  world.set_service<TextRasterizer, TtfText>(
      std::make_unique<TtfText>(fonts + "/DejaVuSans.ttf", fonts + "/DejaVuSans-Bold.ttf"));

  // Sound through SDL's audio into the game's mixer; without an audio device the silent one
  // keeps the time.
  install_mixer_audio(world);

  world.set_service<Haptics, PadHaptics>(std::make_unique<PadHaptics>(input_, alive_));

  Application& app = Application::of(world);
  app.url_opener = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
  world.service<RunReport>().add([this, alive = std::weak_ptr<bool>(alive_)](World&, JsonObject& o) {
    const std::shared_ptr<bool> open = alive.lock();
    if (!open || !*open) return;
    JsonObject w;
    w.set("width", placement_.width);
    w.set("height", placement_.height);
    w.set("fullscreen", placement_.fullscreen);
    o.set("window", w);
  });
  update_view(world);
  last_counter_ = 0;
  return true;
}

void WindowBackend::update_view(World& world) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
    ow = ww;
    oh = wh;
  }
  const RectI v = letterbox(ow, oh, 9.f / 16.f);
  view_ = {v.x, v.y, v.w, v.h};
  ViewMapping m;
  m.window_w = ww;
  m.window_h = wh;
  m.output_w = ow;
  m.output_h = oh;
  m.view_x = v.x;
  m.view_y = v.y;
  m.view_w = v.w;
  m.view_h = v.h;
  input_.set_view(m);
  Screen& s = world.service<Screen>();
  s.width = v.w;
  s.height = v.h;
}

bool WindowBackend::poll(World& world) {
  if (!window_) return false;
  Input& in = world.service<Input>();
  update_view(world);
  input_.begin_frame(in);
  Application& app = Application::of(world);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: has_focus_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: has_focus_ = false; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            update_view(world);
            note_window_size();
            break;
          default: break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND: minimised_ = true; break;
      case SDL_APP_DIDENTERFOREGROUND: minimised_ = false; break;
      default: input_.handle(e, in); break;
    }
  }
  input_.end_frame(in);
  const bool focused = has_focus_ && !minimised_;
  if (!focused && app.focused()) {
    input_.cancel_touches(in);
    input_.release_keys_and_pads(in);
  }
  app.set_focused(focused);
  if (settling_ > 0 && ++settling_ > kSettleFrames) report_placement();
  return open;
}

void WindowBackend::note_window_size() {
  if (!window_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0 || (w == placement_.width && h == placement_.height)) return;
  placement_.width = w;
  placement_.height = h;
  settling_ = 1;
}

void WindowBackend::report_placement() {
  settling_ = 0;
  if (placement_ == reported_) return;
  reported_ = placement_;
  if (settings_.on_placement_changed) settings_.on_placement_changed(placement_);
}

void WindowBackend::set_fullscreen(bool on) {
  if (!window_) return;
  if (on) note_window_size();  // the plain window's size, to come back to
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "stardrift: warning: cannot %s fullscreen: %s\n", on ? "go" : "leave", SDL_GetError());
    return;
  }
  placement_.fullscreen = on;
  report_placement();
}

float WindowBackend::frame_seconds() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  float dt = 1.f / 60.f;
  if (last_counter_ != 0 && freq > 0.0) dt = static_cast<float>(static_cast<double>(now - last_counter_) / freq);
  last_counter_ = now;
  if (!(dt > 0.f)) dt = 0.f;
  return dt > kMaxFrameSeconds ? kMaxFrameSeconds : dt;
}

void WindowBackend::render(World& world) {
  build_draw_list(world, view_.w, view_.h, list_);
  last_draw_calls_ = drawer_->draw(list_, view_);
}

void WindowBackend::limit_frame_rate(World& world) {
  // With a real vertical sync the display paces the loop; otherwise wait out the rest of the
  // target frame time. A short spin after the sleep keeps the pace even.
  const int fps = world.time().target_frame_rate;
  if (vsync_active_ || fps <= 0 || last_counter_ == 0) return;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double period = 1.0 / fps;
  for (;;) {
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_counter_) / freq;
    const double left = period - elapsed;
    if (left <= 0.0) return;
    if (left > 0.002)
      SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    else
      SDL_Delay(0);
  }
}

void WindowBackend::present(World& world) {
  if (!renderer_) return;
  if (const Input* in = world.find_service<Input>(); in && in->key_down(Key::F11)) {
    set_fullscreen(!placement_.fullscreen);
    update_view(world);
  }
  render(world);
  SDL_RenderPresent(renderer_);
  limit_frame_rate(world);
}

bool WindowBackend::save_screenshot(World& world, const std::string& path) {
  if (!renderer_) return false;
  // The frame is drawn again (the world has not moved since) and read before it is shown.
  render(world);
  SDL_RenderSetViewport(renderer_, nullptr);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  if (ok)
    ok = save_opaque_png(s, path);
  else
    std::fprintf(stderr, "stardrift: error: cannot read the window's pixels for %s: %s\n", path.c_str(),
                 SDL_GetError());
  SDL_FreeSurface(s);
  SDL_RenderPresent(renderer_);
  return ok;
}

// ---------------------------------------------------------------------------------------------

OffscreenBackend::OffscreenBackend(std::string assets_dir) : assets_dir_(std::move(assets_dir)) {}

bool OffscreenBackend::open(World& world) {
  const std::string fonts = (fs::path(find_assets_dir(assets_dir_)) / "fonts").string();
  world.set_service<TextRasterizer, TtfText>(
      std::make_unique<TtfText>(fonts + "/DejaVuSans.ttf", fonts + "/DejaVuSans-Bold.ttf"));
  return true;
}

bool OffscreenBackend::save_screenshot(World& world, const std::string& path) {
  const Screen& view = world.service<Screen>();
  const int w = view.width, h = view.height;
  if (w <= 0 || h <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  bool ok = r != nullptr;
  if (ok) {
    {
      Drawer drawer(r);
      DrawList list;
      build_draw_list(world, w, h, list);
      drawer.draw(list, SDL_Rect{0, 0, w, h});
      ok = SDL_RenderFlush(r) == 0;
    }
    SDL_DestroyRenderer(r);
  }
  if (ok)
    ok = save_opaque_png(s, path);
  else
    std::fprintf(stderr, "stardrift: error: cannot draw the screenshot %s off screen: %s\n", path.c_str(),
                 SDL_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

std::unique_ptr<Backend> make_offscreen_backend(const Options& options) {
  return std::make_unique<OffscreenBackend>(options.assets_dir);
}

std::unique_ptr<Backend> make_window_backend(const Options& options, const WindowPlacement& placement,
                                             std::function<void(const WindowPlacement&)> on_placement_changed,
                                             Image icon) {
  WindowSettings s;
  s.icon = std::move(icon);
  s.assets_dir = options.assets_dir;
  s.placement = placement;
  s.on_placement_changed = std::move(on_placement_changed);
  return std::make_unique<WindowBackend>(std::move(s));
}

}  // namespace sd::sdl
