#include "content/boss_content.hpp"

#include <cstdio>

#include "boss/boss.hpp"
#include "boss/boss_flight.hpp"
#include "content/level_scene.hpp"
#include "content/looks.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"

namespace sd::content {

namespace {

std::vector<Vec3> sweep_of(const TuningText& paths) {
  std::vector<Vec3> out;
  const TuningSection* s = paths.find("BossSweep");
  if (!s) return out;
  const auto nums = parse_floats(s->get("path"));
  if (!nums || nums->size() % 2 != 0) {
    std::fprintf(stderr, "stardrift: warning: paths.txt: the boss's path needs x y pairs\n");
    return out;
  }
  for (std::size_t i = 0; i + 1 < nums->size(); i += 2) out.push_back({(*nums)[i], (*nums)[i + 1], 0.f});
  return out;
}

}  // namespace

void make_boss_template(World& w, const TuningText& tuning, const TuningText& paths,
                        const std::map<std::string, Ref<Entity>>& bullets, LevelTemplates& out) {
  const TuningSection* s = tuning.find("boss");
  if (!s) return;  // no boss in this run's levels
  Entity& tpl = w.create_template("Boss");
  tpl.tag = "Boss_1";  // touching it is the ship's death
  tpl.layer = layers::Enemy;
  give_look(tpl, s->get("look", "boss"), 9);  // behind the ordinary enemies that rest in front of it

  auto& body = tpl.add<PolygonCollider>();
  body.is_trigger = true;
  // A polygon needs at least three x y pairs. Anything less, or an odd count, leaves the collider
  // without points and prints nothing.
  if (const auto p = parse_floats(s->get("polygon")); p && p->size() >= 6 && p->size() % 2 == 0)
    for (std::size_t k = 0; k + 1 < p->size(); k += 2) body.points.push_back({(*p)[k], (*p)[k + 1]});

  BossCs& boss = tpl.add<BossCs>();
  boss.ScoreValue = s->get_int("score", 0);
  boss.max_HealthBoss = s->get_float("health", 100.f);
  Ref<Entity>* slots[3] = {&boss.DanEnemy, &boss.DanEnemy1, &boss.DanEnemy2};
  const auto names = split_words(s->get("dan"));
  // Names match slots by position, so an unknown name leaves its own slot unfilled and the later
  // ones do not move up.
  for (std::size_t i = 0; i < 3 && i < names.size(); ++i)
    if (auto it = bullets.find(names[i]); it != bullets.end()) {
      *slots[i] = it->second;
      out.boss_bullets[i] = it->second;
    }

  BossFlight& flight = tpl.add<BossFlight>();
  flight.sweep = sweep_of(paths);
  flight.entry_seconds = s->get_float("entry_seconds", flight.entry_seconds);
  flight.sweep_seconds = s->get_float("sweep_seconds", flight.sweep_seconds);
  // Copied now, so out.ExplosionEnemy must be set before this function runs.
  flight.Explosion = out.ExplosionEnemy;
  out.Boss = &tpl;

  LevelTemplates::BossPlan& plan = out.boss_plan;
  if (const auto l = parse_floats(s->get("levels")))
    for (float v : *l) plan.levels.push_back(static_cast<int>(v));
  plan.after_waves = s->get_int("after_waves", plan.after_waves);
  plan.delay = s->get_float("delay", plan.delay);
  if (const auto a = parse_floats(s->get("appear")); a && a->size() == 2) plan.appear = {(*a)[0], (*a)[1], 0.f};
}

Entity& build_boss_arrival(World& w, const LevelTemplates& t) {
  Entity& e = w.create("BossArrival");
  BossArrival& arrival = e.add<BossArrival>();
  arrival.boss = t.Boss;
  arrival.levels = t.boss_plan.levels;
  arrival.after_waves = t.boss_plan.after_waves;
  arrival.delay = t.boss_plan.delay;
  arrival.appear = t.boss_plan.appear;
  return e;
}

void report_boss(World& w, JsonObject& o) {
  const BossCs* current = nullptr;
  for (const Entity* e : w.entities())
    if (e && e->active_in_tree() && !e->pending_destroy())
      if (const BossCs* b = e->get<BossCs>()) {
        current = b;
        break;
      }
  if (current) {
    JsonObject boss;
    boss.set("health", static_cast<double>(current->health_Boss));
    boss.set("max", static_cast<double>(current->max_HealthBoss));
    boss.set("volleys", current->volleys());
    o.set("boss", boss);
  } else {
    o.set_null("boss");
  }
  const BossTally& tally = w.service<BossTally>();
  o.set("bosses_seen", tally.seen);
  o.set("bosses_killed", tally.killed);
}

}  // namespace sd::content
