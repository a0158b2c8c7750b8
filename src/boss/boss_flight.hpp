// How the authored boss takes part in a level: `BossArrival` (a scene component) brings it in
// once the first waves are through, and `BossFlight` (on the boss beside its BossCs) flies it in,
// sweeps it along its loop, shows its bar, makes its death loud, and takes it away when the
// level is won.
//
// BossFlight's start switches on the ship's boss armament (PlayerCs::bullet, as a boss-class
// arrival does), sounds the boss warning (as a boss-class enemy's entry does), flies to the loop's
// first point over entry_seconds and loops `sweep` at constant speed for ever; its first update shows the boss's bar
// clone. At the death: tweens killed, a great blast and four smaller ones (scaled pooled clones), camera shake, the
// death sound, and BarFade on the bar. At a win its volleys are cancelled and it climbs off the top. BossArrival, in
// normal mode on the levels of its plan, waits until `after_waves` waves are through and the next is sent, then `delay`
// seconds, then clones the boss plainly under the controller (so DeleteAllChild removes it) at `appear`; a win or a
// loss ends the wait first.
#pragma once

#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class BossFlight : public ComponentOf<BossFlight> {
public:
  std::vector<Vec3> sweep;     // the loop it flies for ever, from and back to its first point
  float entry_seconds = 2.5f;  // from where it appears to the loop's first point
  float sweep_seconds = 14.f;  // one round of the loop
  float leave_seconds = 2.f;   // off the top of the view after a win
  float leave_height = 7.5f;   // where it goes then
  Ref<Entity> Explosion;       // shown large where it dies (pooled clones, scaled)
  float death_shake = 0.35f;   // seconds of camera shake at the death
  float bar_fade = 0.8f;       // the empty bar fades out over this many seconds after the death

  void start() override;
  void update() override;

  bool leaving() const { return leaving_; }

private:
  void enter_loop();
  void show_death();
  void leave();

  bool bar_shown_ = false;
  bool death_shown_ = false;
  bool leaving_ = false;
};

// On the boss's bar once the boss is dead: the empty bar fades out and goes.
class BarFade : public ComponentOf<BarFade> {
public:
  float seconds = 0.8f;

  void update() override;

private:
  float elapsed_ = 0.f;
};

class BossArrival : public ComponentOf<BossArrival> {
public:
  Ref<Entity> boss;             // the boss template
  std::vector<int> levels;      // the levels (normal mode) that place it
  int after_waves = 2;          // it comes once these many waves are through and the next is sent
  float delay = 2.f;            // seconds after that
  Vec3 appear{0.f, 6.6f, 0.f};  // where it appears, above the top edge

  void start() override;

  // The boss placed in this level, if it is still there.
  Entity* placed() const { return placed_.get(); }
  // Whether `level` places the boss.
  bool places(int level) const;

private:
  Sequence arrive();
  Ref<Entity> placed_;
};

}  // namespace sd
