#include "content/core_demo.hpp"

#include <array>
#include <cstdio>

#include "platform/app.hpp"

namespace sd::content {
namespace {

class Spinner : public Behaviour<Spinner> {
public:
  float degrees_per_second = 90.f;
  void update() override { transform().rotate({0.f, 0.f, degrees_per_second * world().time().delta_time}); }
};

// Flies a loop along a curve for ever and counts a repeating call.
class Wanderer : public Behaviour<Wanderer> {
public:
  int ticks = 0;
  Wanderer() { operation<&Wanderer::Tick>("Tick"); }
  void Tick() { ++ticks; }
  void start() override {
    static const std::array<Vec3, 4> loop{Vec3{2, 2, 0}, Vec3{-2, 3, 0}, Vec3{-2, -2, 0}, Vec3{0, 0, 0}};
    world().tweens().path(transform(), loop, 4.f).ease(Ease::Linear).loops(-1);
    invoke_repeating("Tick", 0.5f, 0.5f);
  }
};

}  // namespace

void build_core_demo(World& world) {
  for (int i = 0; i < 8; ++i) {
    Entity& e = world.create("Spinner" + std::to_string(i));
    e.transform().set_position({-2.5f + 0.7f * static_cast<float>(i), -3.f, 0.f});
    e.add<Spinner>().degrees_per_second = world.random().range(-360.f, 360.f);
  }
  Entity& w = world.create("Wanderer");
  w.add<Wanderer>();
  world.service<RunReport>().add([](World& wd, JsonObject& o) {
    if (wd.scene_name() != kCoreDemoScene) return;
    if (Entity* e = wd.find("Wanderer"))
      if (auto* c = e->get<Wanderer>()) o.set("demo_ticks", c->ticks);
    // A fingerprint of every pose, so two runs can be compared bit for bit.
    double sum = 0.0;
    for (Entity* e : wd.entities()) {
      if (!e) continue;
      const Vec3 p = e->transform().position();
      const Vec3 r = e->transform().euler_angles();
      sum += p.x * 1.0 + p.y * 3.0 + r.z * 7.0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", sum);
    o.set("demo_checksum", std::string_view(buf));
  });
}

}  // namespace sd::content
