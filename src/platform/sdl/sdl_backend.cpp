#include "platform/sdl/sdl_backend.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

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

const char* guess_renderer(const DisplayFacts& d) {
  if (d.video_driver == "x11") return d.vendor_gl || (d.direct_rendering && d.render_node) ? "accelerated" : "software";
  // Wayland and the console draw through the kernel's render nodes or not at all.
  if (d.video_driver == "wayland" || d.video_driver == "kmsdrm") return d.render_node ? "accelerated" : "software";
  return "accelerated";  // Windows, macOS, phones: the system's own GPU drivers
}

// The game's asset folder, found as the text resources find it; empty when there is none (the
// launch stops before a window opens then), never a guess at the working folder.
std::string find_assets_dir(const std::string& given) {
  if (!given.empty()) return given;
  return Resources::locate(given);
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

// The most memory this program has held so far (its peak resident size, from /proc/self/status);
// 0 where that is not known. Unlike getrusage's figure it counts only this program's own image,
// not the image of the process that started it as it stood before the program's start.
long long own_peak_memory_kb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// SDL's video start asks for the desktop's session bus (the screensaver, input methods). Where
// the environment names no bus and the user has none at $XDG_RUNTIME_DIR/bus, the bus library
// would fork this process, already running threads, to start a bus of its own with dbus-launch:
// a bus that only this game would use and leave behind, and a fork that can hang the start when
// another thread holds a lock at that moment. Then the game names an address that refuses at
// once, and SDL goes on without the bus, as it does on a machine that has none.
void keep_the_bus_library_from_starting_a_bus() {
  if (set_in_environment("DBUS_SESSION_BUS_ADDRESS")) return;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::error_code ec;
    if (fs::exists(fs::path(run) / "bus", ec)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/stardrift-has-no-session-bus", 0);
}

// --- The renderer's choice ----------------------------------------------------------------------
// SDL's accelerated renderer is the better one on a real GPU. Where the only OpenGL is Mesa's
// software rasteriser (llvmpipe, softpipe: a virtual display, a machine without a GPU driver) it
// is slower than SDL's own software renderer, and loading it costs a quarter of a second and some
// 60 MB. So the first start on a display does not try OpenGL to find out: it asks the display
// what it offers (guess_renderer: an X server without direct rendering or a vendor's GLX, or a
// machine without a render node, has no GPU to draw with). The choice is kept in the cache folder
// for that video driver and display, so later starts go straight to it. Should an accelerated
// guess meet a software OpenGL after all, that start makes its window again for the software
// renderer and keeps "software". STARDRIFT_RENDERER=software|accelerated decides instead, and so
// does SDL_RENDER_DRIVER (SDL's own choice of driver).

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

// True when /dev/dri holds a render node (a GPU a process may draw with).
bool has_render_node() {
  std::error_code ec;
  for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// What the display offers for OpenGL, asked without making an OpenGL context. The X server's
// extensions are asked on a short connection of the X library SDL has loaded already (nothing is
// loaded for it); when it cannot be asked, the server reads as offering nothing.
DisplayFacts display_facts() {
  DisplayFacts facts;
  facts.video_driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  facts.render_node = has_render_node();
#if !defined(_WIN32)
  if (facts.video_driver != "x11") return facts;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return facts;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
  const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  if (void* display = open && close && query ? open(nullptr) : nullptr) {
    const auto offers = [&](const char* name) {
      int opcode = 0, event = 0, error = 0;
      return query(display, name, &opcode, &event, &error) != 0;
    };
    facts.direct_rendering = offers("DRI3") || offers("DRI2");
    facts.vendor_gl = offers("NV-GLX");
    close(display);
  }
  dlclose(x11);
#endif
  return facts;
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
  keep_the_bus_library_from_starting_a_bus();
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
  const bool game_chooses = choice.empty() && !sdl_chooses;
  bool guessed = false;
  if (game_chooses) {
    choice = kept_renderer(key);
    if (choice.empty()) {
      choice = guess_renderer(display_facts());
      keep_renderer(key, choice);
      guessed = true;
    }
  }
  if (choice != "software") {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ && guessed && renders_in_software(renderer_)) {
      keep_renderer(key, "software");
      // A window that has had an OpenGL context keeps its OpenGL visual: a fresh one for the
      // software renderer.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      if (!make_window()) return false;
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
    w.set("frames_presented", presented_);
    if (const long long kb = own_peak_memory_kb(); kb > 0) w.set("peak_memory_kb", kb);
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

namespace {

// Whether an event is the player's doing: a key, the pointer, a finger, a controller.
bool is_player_input(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return true;
    default: return false;
  }
}

// Whether the frame's input state shows someone at the controls (scripted input included, which
// fills the state without events): a finger down, a mouse button held or changing, a key or
// controller button pressed.
bool being_touched(const Input& in) {
  if (in.touch_count() > 0 || in.any_key_or_pad_down()) return true;
  for (int b = 0; b < 3; ++b)
    if (in.mouse_button(b) || in.mouse_button_down(b) || in.mouse_button_up(b)) return true;
  return false;
}

}  // namespace

void WindowBackend::handle_event(const SDL_Event& e, World& world, Input& in, bool& open) {
  if (is_player_input(e)) touched_ = true;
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
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          redraw_.forget();
          break;
        case SDL_WINDOWEVENT_EXPOSED: redraw_.forget(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          update_view(world);
          note_window_size();
          redraw_.forget();
          break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: minimised_ = true; break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      redraw_.forget();
      break;
    default: input_.handle(e, in); break;
  }
}

bool WindowBackend::poll(World& world) {
  if (!window_) return false;
  Input& in = world.service<Input>();
  update_view(world);
  input_.begin_frame(in);
  Application& app = Application::of(world);
  bool open = true;
  touched_ = false;
  // What arrived while the last frame waited comes first, in its order.
  for (std::size_t i = 0; i < held_count_; ++i) handle_event(held_[i], world, in, open);
  held_count_ = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e, world, in, open);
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
  last_seconds_ = dt > kMaxFrameSeconds ? kMaxFrameSeconds : dt;
  return last_seconds_;
}

void WindowBackend::render(World& world) {
  build_draw_list(world, view_.w, view_.h, list_);
  last_draw_calls_ = drawer_->draw(list_, view_);
}

void WindowBackend::wait_for_events(Uint64 until) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (held_count_ < held_.size()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= until) return;
    const int ms = static_cast<int>(std::ceil(static_cast<double>(until - now) * 1000.0 / freq));
    SDL_Event& e = held_[held_count_];
    if (SDL_WaitEventTimeout(&e, ms) == 0) {
      // The time is up, or the wait failed: then the rest is slept, never spun.
      const Uint64 after = SDL_GetPerformanceCounter();
      if (after < until) SDL_Delay(static_cast<Uint32>(std::ceil(static_cast<double>(until - after) * 1000.0 / freq)));
      return;
    }
    ++held_count_;
    // The pointer passing over a window without focus is no reason to wake; anything else is.
    if (!(e.type == SDL_MOUSEMOTION && !has_focus_)) return;
  }
}

void WindowBackend::limit_frame_rate(World& world, bool presented) {
  const bool focused = has_focus_ && !minimised_;
  const int fps =
      loop_frame_rate(world.time().target_frame_rate, has_focus_, minimised_, world.time().time_scale == 0.f);
  const Uint64 now = SDL_GetPerformanceCounter();
  if (presented && vsync_active_ && focused) {  // the display paced this frame
    due_ = now;
    return;
  }
  if (fps <= 0 || last_counter_ == 0) {
    due_ = 0;
    return;
  }
  // Frames are due a period apart, counted from when the last one was due rather than from when
  // it ended, so that a late wake-up (a loaded machine's can be a millisecond) is made up by the
  // next frames; a loop more than four periods late (a stall) starts counting again.
  const Uint64 period = SDL_GetPerformanceFrequency() / static_cast<Uint64>(fps);
  const Uint64 next = (due_ != 0 ? due_ : last_counter_) + period;
  if (now >= next) {
    due_ = now - next > 4 * period ? now : next;
    return;
  }
  due_ = next;
  if (!focused) {
    wait_for_events(next);
    return;
  }
  // With focus the loop keeps its rate: the rest of the frame is slept (the timer is precise to
  // a fraction of a millisecond), whatever arrives meanwhile waits for the next poll.
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(next - now) / freq));
}

void WindowBackend::present(World& world) {
  if (!renderer_) return;
  if (const Input* in = world.find_service<Input>(); in && in->key_down(Key::F11)) {
    set_fullscreen(!placement_.fullscreen);
    update_view(world);
    redraw_.forget();
  }
  bool presented = false;
  if (!minimised_) {  // a minimised or hidden window shows nothing
    build_draw_list(world, view_.w, view_.h, list_);
    const Input* in = world.find_service<Input>();
    const bool touched = touched_ || (in && being_touched(*in));
    const RectI view{view_.x, view_.y, view_.w, view_.h};
    if (redraw_.wants(list_, view, last_seconds_, touched)) {
      last_draw_calls_ = drawer_->draw(list_, view_);
      SDL_RenderPresent(renderer_);
      ++presented_;
      redraw_.shown(list_, view);
      presented = true;
    }
  }
  limit_frame_rate(world, presented);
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
  redraw_.forget();  // what is shown now was drawn here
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
