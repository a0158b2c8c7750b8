// The "Ultimate" button's action: one owned ultimate is spent on a blast wave that spreads from
// the ship over the whole view. The enemy bullets and enemies in play when it is fired are its
// targets: each bullet vanishes as the wave's front passes it, nearest first, and each enemy
// takes one heavy hit as the front reaches it; at the wave's end every target left has had its
// turn. The work of a crowded screen is spread over the wave's frames rather than falling on one.
#pragma once

#include <vector>

#include "enemies/enemy.hpp"
#include "platform/core/world.hpp"

namespace sd {

class UltimateBlast : public ComponentOf<UltimateBlast> {
public:
  Ref<Entity> effect;       // the blast wave, taken from the pool at the ship; grows over the view
  int damage = 1500;        // more than any ordinary enemy's health; a dent in a boss
  float shake = 0.15f;      // seconds of camera shake
  float wave_scale = 28.f;  // the wave's least scale at the end of its growth
  float wave_seconds = 0.6f;
  // The drawn ring's radius at scale 1 by the end of the growth (the "cancel" look, 0.6 s into
  // its 0.7 s): the wave grows past wave_scale as far as it takes for the ring to reach the view's
  // farthest corner, where the front is then.
  float wave_radius = 0.19f;

  UltimateBlast() { operation<&UltimateBlast::Fire>("Fire"); }
  // Room for the targets of a crowded screen, so the first blast of a level allocates nothing.
  void start() override {
    bullets_.reserve(kBulletsAhead);
    enemies_.reserve(kEnemiesAhead);
  }
  static constexpr std::size_t kBulletsAhead = 2048, kEnemiesAhead = 128;

  // Spends an ultimate and blasts; nothing when none is owned, the ship is gone, or the level
  // is over. A blast still spreading when another is fired ends at once.
  void Fire();
  void update() override;

  bool spreading() const { return spreading_; }
  // The front's distance from where the blast began (world units).
  float front() const { return front_; }

private:
  // Clears the target bullets and hits the target enemies within `radius` of the blast's centre.
  void sweep(float radius);
  bool spreading_ = false;
  float elapsed_ = 0.f;
  float front_ = 0.f;
  float reach_ = 0.f;  // from the centre to the view's farthest corner
  Vec3 centre_{0.f};
  // The targets not reached yet (the lists keep their storage from blast to blast).
  std::vector<Ref<Entity>> bullets_;
  std::vector<Ref<EnemyCs>> enemies_;
};

}  // namespace sd
