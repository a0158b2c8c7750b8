// The authored boss: its own health pool and health bar (a private clone of the level's boss bar
// that hangs above it), a hit per player shot that touches it, the two repeating volleys, and
// its removal when the health is gone. It has no motion of its own; what moves the entity is
// authored beside it (boss/boss_flight.hpp).
//
// It stands apart from the boss-class enemies of the level scripts: no other component calls
// it, and its death scores but neither counts down the waves nor wins the level.
//
// Set-up at start, ending at the first missing part (and then never firing): health =
// max_HealthBoss; a plain clone of the controller's thanhmauBoss kept in mauboss, made a child of
// the active "MauBoss" (world placement kept) at local scale kBarScale and at the boss's position;
// Barboss = the image of the clone's child "healthBarBoss"; the repeating calls "SpawnDanEnemy"
// and "SpawnDanEnemy2". A hit shows the pooled ExplosionDan, takes DanControler::Instance's
// scoreDan off (the projectile created last), writes the fraction into the bar (0 / 0 reads as
// empty) and at 0 or less dies: ScoreValue to the score, ShowDiem, the entity destroyed. The shot
// goes back to the pool. The death applies once (dead()), whatever lands in the same step.
//
// Volleys: the seven-bullet fan of a template is one bullet with the boss's own rotation, then
// aimed(dx) for dx in kFanDx; a bullet flying along its local down axis then moves along
// (dx, -(1 + dx^2), 1) / sqrt((1 + dx^2)(2 + dx^2)), into the depth, so on screen it is slower by
// that factor. "SpawnDanEnemy2" fires the fan of DanEnemy1 on every level; "SpawnDanEnemy" reads
// "levelgame" at each call: 8 the fan of DanEnemy, 18 a fresh draw of the three streams of
// DanEnemy2 or the fan, 28 the fan and the crossing pairs of DanEnemy2, any other level nothing.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "platform/core/world.hpp"

namespace sd {

namespace ui {
class Image;
}  // namespace ui
class Collider;

// Counts over the run, for the run report.
struct BossTally : Service {
  int seen = 0;    // bosses created
  int killed = 0;  // bosses whose death was applied
};

class BossCs : public ComponentOf<BossCs> {
public:
  // Authored.
  int ScoreValue = 0;            // added to the level score at the death
  float max_HealthBoss = 100.f;  // full health; the starting health
  Ref<Entity> DanEnemy;          // bullet of the levels-8/18/28 fan
  Ref<Entity> DanEnemy1;         // bullet of the every-level fan
  Ref<Entity> DanEnemy2;         // bullet of the level-18 streams and level-28 pairs

  // Run time.
  float health_Boss = 0.f;  // may go below 0
  float health_Bar = 1.f;   // the fraction last shown
  Ref<Transform> mauboss;   // the private bar clone under "MauBoss"
  Ref<ui::Image> Barboss;   // its fill

  // The bar hangs this far from the boss's centre.
  static constexpr Vec3 kBarOffset{-1.f, 0.7f, 0.f};
  static constexpr Vec3 kBarScale{0.4f, 1.f, 0.f};
  // The volleys: first after these many seconds, then every kVolleyPeriod times the
  // difficulty's fire_period_scale (play/difficulty.hpp).
  static constexpr float kFanDelay = 1.f;     // SpawnDanEnemy
  static constexpr float kSprayDelay = 1.1f;  // SpawnDanEnemy2
  static constexpr float kVolleyPeriod = 3.f;
  // The lateral factors of a fan's aimed bullets, in the order they are fired.
  static constexpr std::array<float, 6> kFanDx{1.f, -1.f, 2.f, -2.f, 4.f, -4.f};

  BossCs();

  void on_create() override;  // counted as seen
  // Set-up, in order; a missing bar, "MauBoss" or "healthBarBoss" ends it at that step (and the
  // volleys are then never started).
  void start() override;
  // The bar follows the boss.
  void update() override;
  // A player shot ("BulletPlayer"): the hit effect, one hit, the shot goes.
  void on_overlap_begin(Collider& other) override;

  // One hit of DanControler::Instance's damage. False when nothing was applied: no projectile
  // has been created yet, the boss's death has already been applied, or the hit ended at the bar
  // (none found at set-up: the health has been lowered by then, but there is no death).
  bool SubtractionHealthBoss();
  // The fill of the boss's own bar; false without one.
  bool setHealthBar(float myHealth);
  // A hit that counted lights the boss's sprite up white for kFlashSeconds; EndFlash puts it out.
  static constexpr float kFlashSeconds = 0.07f;
  void Flash();
  void EndFlash();

  void SpawnDanEnemy();   // levels 8, 18 and 28
  void SpawnDanEnemy2();  // every level

  // The look rotation towards (dx, 1, 1): forward along it, up on the side of world up.
  static Quat aimed(float dx);

  bool dead() const { return dead_; }
  int volleys() const { return volleys_; }  // volleys that placed bullets so far

private:
  // Each returns the bullets it placed, stopping at the first take that fails.
  int fan(const Ref<Entity>& bullet);
  int streams();
  int crossing_pairs();
  int aimed_row(const Ref<Entity>& bullet, const std::pair<Vec2, float>* shots, std::size_t count);
  void die();

  bool dead_ = false;  // the death applies once, however many shots land in one step
  int volleys_ = 0;
};

}  // namespace sd
