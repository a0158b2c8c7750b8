#include "content/core_demo.hpp"

#include <array>
#include <cstdio>

#include "platform/app/app.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd::content {
namespace {

class Spinner : public ComponentOf<Spinner> {
public:
  float degrees_per_second = 90.f;
  void update() override { transform().rotate({0.f, 0.f, degrees_per_second * world().time().delta_time}); }
};

// Flies a loop along a curve for ever and counts a repeating call.
class Wanderer : public ComponentOf<Wanderer> {
public:
  int ticks = 0;
  Wanderer() { operation<&Wanderer::Tick>("Tick"); }
  void Tick() { ++ticks; }
  void start() override {
    static const std::array<Vec3, 4> loop{Vec3{2, 2, 0}, Vec3{-2, 3, 0}, Vec3{-2, -2, 0}, Vec3{0, 0, 0}};
    world().tweens().path(transform(), loop, 4.f).ease(Ease::Linear).loops(-1);
    call_every("Tick", 0.5f, 0.5f);
  }
};

// A spark rises and goes back to the pool after a second.
class Spark : public ComponentOf<Spark> {
public:
  float life = 0.f;
  Spark() { operation<&Spark::Expire>("Expire"); }
  void on_activate() override { call_later("Expire", 1.f); }
  void update() override { transform().translate({0.f, 2.f * world().time().delta_time, 0.f}); }
  void Expire() { ObjectPool::Get().GiveBack(entity()); }
};

// Takes a pooled spark every 0.1 s at a random spot.
class Fountain : public ComponentOf<Fountain> {
public:
  Ref<Entity> spark;
  Fountain() { operation<&Fountain::Emit>("Emit"); }
  void start() override { call_every("Emit", 0.f, 0.1f); }
  void Emit() {
    const float x = world().random().range(-2.5f, 2.5f);
    ObjectPool::Get().Take(spark.get(), {x, -4.f, 0.f}, euler_z(world().random().range(0.f, 360.f)));
  }
};

// The demo's spark template, made once per run.
struct CoreDemoTemplates : Service {
  Ref<Entity> spark;
  bool made = false;
};

Entity* spark_template(World& world) {
  CoreDemoTemplates& t = world.service<CoreDemoTemplates>();
  if (!t.made) {
    t.made = true;
    Entity& spark = world.create_template("Spark");
    spark.add<Spark>();
    t.spark = &spark;
  }
  return t.spark.get();
}

}  // namespace

void build_core_demo(World& world) {
  for (int i = 0; i < 8; ++i) {
    Entity& e = world.create("Spinner" + std::to_string(i));
    e.transform().set_position({-2.5f + 0.7f * static_cast<float>(i), -3.f, 0.f});
    e.add<Spinner>().degrees_per_second = world.random().range(-360.f, 360.f);
  }
  Entity& w = world.create("Wanderer");
  w.add<Wanderer>();

  // The pool hands clones to the gameplay controller's entity, which stands at the origin.
  world.create("GamePlayController").add<GamePlayController>();
  Entity& pool = world.create("ObjectPool");
  ObjectPool& p = pool.add<ObjectPool>();
  Entity* spark = spark_template(world);
  p.preload.push_back({spark, 12});
  world.create("Fountain").add<Fountain>().spark = spark;
}

void add_core_demo_report(World& world) {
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
