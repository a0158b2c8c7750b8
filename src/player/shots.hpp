// The player's shots. Every shot is a pooled clone tagged "BulletPlayer" whose damage an enemy
// reads from its Bullet_Player component when the two meet; the shot itself only flies and goes
// back to the pool above the view. The spinning shot also wipes out enemy bullets it touches.
#pragma once

#include "platform/core/world.hpp"
#include "play/shot_damage.hpp"

namespace sd {

class Body;

// Flies straight along its own up axis.
class BullPlay1Cs final : public ComponentOf<BullPlay1Cs, Bullet_Player> {
public:
  void on_activate() override;
  void update() override;

private:
  float _maxY = 0.f;
};

// Rises at a fixed 5 units per second in world space, whatever its rotation, spinning faster with
// its level, and cancels the enemy bullets it touches.
class BullPlay2CS final : public ComponentOf<BullPlay2CS, Bullet_Player> {
public:
  static constexpr float kRiseSpeed = 5.f;

  int Lv = 0;  // the shot's level

  // Degrees per second of spin for a level: 600, 800, then 1000 for any other value.
  static float spin_for(int level);

  void on_activate() override;
  void update() override;
  void on_overlap_begin(Collider& other) override;

private:
  Ref<Body> rigd;
  float _maxY = 0.f;
};

// Carries a speed and a damage for a shot that something else moves.
class BullPlay3Cs final : public ComponentOf<BullPlay3Cs, Bullet_Player> {};

// A short-lived pooled flash: back to the pool 0.3 s after each showing.
class laserGreenShot final : public ComponentOf<laserGreenShot> {
public:
  static constexpr float kLifetime = 0.3f;

  laserGreenShot() { operation<&laserGreenShot::Destroyobj>("Destroyobj"); }
  void on_activate() override;
  // Given back early, it must not be given back again from inside the pool.
  void on_deactivate() override { cancel_calls("Destroyobj"); }
  void Destroyobj();
};

}  // namespace sd
