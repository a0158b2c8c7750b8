// The level scene's templates and what the pool makes ahead for them. They are made once per
// run, the first time a level scene is built (`level_templates`), and every later build of the
// scene binds its components to the same ones, so the pool's idle clones are taken again in the
// next level instead of piling up behind templates that nothing uses any more.
//
// Every template the level takes from the pool is on the preload list (the laser gun's shots with
// size 0: their pools fill as they are used). The enemies', enemy bullets' and death explosion's
// pools are sized from every level script in the assets (and the one being played, should it lie
// beyond them) by pool_needs: per enemy the most of it in one wave; per enemy bullet the most in
// flight, taking every enemy of a wave and of the wave before firing its largest burst of that
// bullet (an ordinary enemy's largest group, the largest boss-class volley of the volley table,
// EnemyCs::largest_volley()) as often as it can (every 2.5 s, the shortest ordinary period; every
// second for a volley; both times the difficulty's fire_period_scale) while those bullets cross
// the view (10 units at their speed times its bullet_speed_scale: the difficulty of the first
// level of the run, since the sizing is done once), plus the
// largest last and first waves of any two scripts for endless mode's joins; death explosions the
// largest wave plus a boss's five. Eight of each bullet and four explosions come with the pool;
// size_level_pools (the pool's sizing job, once per run, in the level's second frame, since
// reading sixty scripts takes a millisecond) owes it the rest, made in the background over the
// level's first seconds. tests/content/level_reload_test.cpp
// plays level 1, Next Level, Restart and Map with the real buttons for three rounds.
#pragma once

#include <array>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"
#include "services/object_pool.hpp"

namespace sd::content {

// What the level scripts ask of the pool at most, worked out from the waves alone.
struct PoolNeeds {
  std::vector<int> enemies;  // per enemy template: the most of it in one wave of any script
  std::vector<int> bullets;  // per enemy bullet (as `LevelTemplates::bullets`): bullets in flight at most
  int deaths = 0;            // death explosions shown at once: a wave dying within a second, and a boss's five
};
// One enemy template's fire, as the estimate reads it.
struct EnemyFire {
  bool boss_class = false;
  std::vector<std::vector<int>> groups;  // ordinary: per bullet group, bullets of each bullet template per run
  std::vector<int> volley_bullets;       // boss-class: its volley bullet templates (indexes into bullets)
};
// Bullets in flight per template, estimated for each wave: every enemy of the wave and of the one
// before firing its largest burst of that template as often as it can while those bullets cross
// the view (`kBulletTravel` units at their speed), its bursts and their speed as the difficulty's
// `rules` scale them (Normal's by default).
PoolNeeds pool_needs(const std::vector<std::vector<std::vector<int>>>& scripts, const std::vector<EnemyFire>& fire,
                     const std::vector<float>& bullet_speeds, const DifficultyRules& rules = {});

// The levels whose scripts size the pools: 1 to the end of the unbroken run of scripts, and
// `current` (the stored "levelgame") when it lies beyond that run and its script exists. A
// stored number that names no script adds nothing, however large.
std::vector<int> level_numbers_to_size(Resources& resources, int current);

struct LevelTemplates : Service {
  bool made = false;

  // Effects, every one pooled: each goes back to the pool a second after it is shown.
  Ref<Entity> ExplosionDan, ExplosionEnemy, ExplosionDinhDan, Triettieudan, EatItem, Hoimau;
  Ref<Entity> ExplosionPlayer, ExplosionLost, ShieldSpark, UltimateWave;
  // A kill's points rising where it happened (scenery/score_popup.hpp), pooled.
  Ref<Entity> ScorePopup;

  // The ship's shots by gun and weapon level; the laser's sparks (pooled) and muzzle flare (a
  // plain clone, made once).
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

  // What the pool makes ahead, in order; every template the level takes from is listed. The
  // enemies', enemy bullets' and death explosion's full sizes come from the level scripts
  // (`pool_needs`, read by `size_level_pools` in a frame after the first): part is made with the
  // pool, the rest in the background over the first frames.
  std::vector<ObjectPool::PreloadEntry> preload;
  std::vector<EnemyFire> fire;       // per enemy template, for the sizes
  std::vector<float> bullet_speeds;  // per enemy bullet
  bool sized = false;                // the pools were sized from the scripts
};

// The run's level templates, made from the tuning "enemies", "ship", "boss" and "paths" on the
// first call.
LevelTemplates& level_templates(World& world);

// Sizes the level's pools from every level script once per run: the clones the scripts ask for
// beyond those made with the pools are owed to the pool, made in the background.
void size_level_pools(World& world, ObjectPool& pool);

}  // namespace sd::content
