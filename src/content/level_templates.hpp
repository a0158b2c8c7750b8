// The level scene's templates and what the pool makes ahead for them. They are made once per
// run, the first time a level scene is built (`level_templates`), and every later build of the
// scene binds its components to the same ones, so the pool's idle clones are taken again in the
// next level instead of piling up behind templates that nothing uses any more.
#pragma once

#include <array>
#include <vector>

#include "platform/core/world.hpp"
#include "services/object_pool.hpp"

namespace sd::content {

struct LevelTemplates : Service {
  bool made = false;

  // Effects: pooled ones (ExplosionDan, ExplosionDinhDan, Triettieudan, EatItem, Hoimau,
  // ExplosionLost) and plain clones that end themselves (the rest).
  Ref<Entity> ExplosionDan, ExplosionEnemy, ExplosionDinhDan, Triettieudan, EatItem, Hoimau;
  Ref<Entity> ExplosionPlayer, ExplosionLost, ShieldSpark, UltimateWave;

  // The ship's shots by gun and weapon level; the laser's sparks and muzzle flare (plain clones).
  std::array<std::array<Ref<Entity>, 3>, 3> shots;
  Ref<Entity> LaserHit, LaserMelt;
  // The rocket of the launcher that the ship's "bullet" entity carries.
  Ref<Entity> Rocket;

  // Enemy bullets (in the order of the tuning file) and enemy templates 0 to 21.
  std::vector<Ref<Entity>> bullets;
  std::vector<Ref<Entity>> enemies;

  // The authored boss (a plain clone in each level that places it) and its bullets DanEnemy,
  // DanEnemy1 and DanEnemy2 (pooled); which levels place it and when it comes.
  Ref<Entity> Boss;
  std::array<Ref<Entity>, 3> boss_bullets;
  struct BossPlan {
    std::vector<int> levels;
    int after_waves = 2;
    float delay = 2.f;
    Vec3 appear{0.f, 6.6f, 0.f};
  } boss_plan;

  // Drops: weapon pickups by ID, the score star and the heal pickup.
  std::vector<Ref<Entity>> ItemDan;
  Ref<Entity> StarDiem, TangMau;

  // What the pool makes ahead, in order; every template the level takes from is listed (the
  // enemies with size 0: their pools fill as they are used).
  std::vector<ObjectPool::PreloadEntry> preload;
};

// The run's level templates, made from the tuning "enemies", "ship", "boss" and "paths" on the
// first call.
LevelTemplates& level_templates(World& world);

}  // namespace sd::content
