// Drawing in a real window: 2,000 and 5,000 moving sprites plus a small interface, drawn by
// SDL's software renderer into a window on a private X server (Xvfb). Reports frames per second,
// the time of one frame and the draw calls of one frame. The draw list alone (no window) is
// measured too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/app/draw_frame.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"
#include "platform/ui/ui.hpp"

namespace {

using namespace sd;

class Mover : public ComponentOf<Mover> {
public:
  Vec3 velocity{0.f};
  float spin = 0.f;
  void update() override {
    const float dt = world().time().delta_time;
    Vec3 p = transform().position() + velocity * dt;
    if (p.x < -2.9f || p.x > 2.9f) velocity.x = -velocity.x;
    if (p.y < -5.1f) p.y = 5.1f;
    if (p.y > 5.1f) p.y = -5.1f;
    transform().set_position(p);
    transform().rotate({0.f, 0.f, spin * dt});
  }
};

Image glow_disc(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  const float h = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - h, static_cast<float>(y) + 0.5f - h) / h;
      std::uint8_t* p = img.at(x, y);
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = static_cast<std::uint8_t>(255.f * std::clamp(1.2f - d * 1.2f, 0.f, 1.f));
    }
  return img;
}

// A scene of `count` moving sprites of three looks, with a canvas holding a label and a bar.
void build_scene(World& world, int count, bool turned = false) {
  world.create("Camera").add<Camera>();
  const std::shared_ptr<Sprite> looks[] = {Sprite::from_image(glow_disc(32, 255, 80, 120), 128.f),
                                           Sprite::from_image(glow_disc(24, 90, 220, 255), 128.f),
                                           Sprite::from_image(glow_disc(40, 255, 200, 60), 128.f)};
  // Glowing discs, as most of the game's bullets are: round looks, drawn upright whatever their
  // turn (`turned` draws the same sprites as looks that are not round, turned as they spin).
  for (const auto& look : looks) look->round = !turned;
  for (int i = 0; i < count; ++i) {
    Entity& e = world.create("s");
    e.transform().set_position({world.random().range(-2.8f, 2.8f), world.random().range(-5.f, 5.f), 0.f});
    auto& r = e.add<SpriteRenderer>();
    r.sprite = looks[i % 3];
    r.draw_order = i % 3;
    auto& m = e.add<Mover>();
    m.velocity = {world.random().range(-1.f, 1.f), world.random().range(-3.f, -0.5f), 0.f};
    m.spin = world.random().range(-90.f, 90.f);
  }
  Entity& canvas = world.create("Canvas");
  canvas.add<ui::Canvas>();
  Entity& label = ui::create_element(world, "Score", canvas);
  label.get<ui::LayoutBox>()->place({0.5f, 1.f}, {0.f, -60.f}, {600.f, 80.f});
  label.add<ui::Text>().text = "SCORE 123456";
  Entity& bar = ui::create_element(world, "Bar", canvas);
  bar.get<ui::LayoutBox>()->place({0.5f, 1.f}, {0.f, -130.f}, {400.f, 24.f});
  auto& fill = bar.add<ui::Image>();
  fill.fit = ui::ImageFit::Fill;
  fill.set_fill_amount(0.6f);
}

sdl::VirtualDisplay& display() {
  static sdl::VirtualDisplay d;
  static const bool started = d.start(1280, 1280);
  (void)started;
  return d;
}

void BM_WindowFrame(benchmark::State& state) {
  if (!display().running()) {
    state.SkipWithError("Xvfb could not be started");
    return;
  }
  setenv("DISPLAY", display().display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  World world;
  world.make_current();
  sdl::WindowSettings settings;
  settings.vsync = false;
  settings.assets_dir = STARDRIFT_SOURCE_ASSETS;  // the fonts: the bench is not beside the game's data
  sdl::WindowBackend backend(settings);
  if (!backend.open(world)) {
    state.SkipWithError("no window");
    return;
  }
  world.time().target_frame_rate = 0;  // as fast as it goes
  const bool turned = state.range(1) != 0;
  build_scene(world, static_cast<int>(state.range(0)), turned);
  world.frame(1.f / 60.f);  // builds nothing more; the first frame uploads the textures
  backend.present(world);

  double seconds = 0.0;
  long long calls = 0;
  for ([[maybe_unused]] auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    backend.poll(world);
    world.frame(backend.frame_seconds());
    backend.present(world);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    calls += backend.last_draw_calls();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = frames / seconds;
  state.counters["frame_ms"] = seconds * 1000.0 / frames;
  state.counters["draw_calls"] = static_cast<double>(calls) / frames;
  state.counters["quads"] = static_cast<double>(backend.last_quads());
}
// Round looks (drawn upright) at 2,000 and 5,000, and 2,000 looks that are not round, turned.
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"sprites", "turned"})
    ->Args({2000, 0})
    ->Args({5000, 0})
    ->Args({2000, 1})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same scene's draw list, built without a window.
void BM_BuildDrawList(benchmark::State& state) {
  World world;
  world.make_current();
  build_scene(world, static_cast<int>(state.range(0)));
  world.frame(1.f / 60.f);
  DrawList list;
  for ([[maybe_unused]] auto _ : state) {
    build_draw_list(world, 1080, 1920, list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_BuildDrawList)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
