// The laser beam of the ship's third gun: a two-point line from the muzzle straight up that stops
// at the first collider on its hit layers, with a glow along it, sparks where it hits and a flare
// at the muzzle. While it touches an enemy it drains it every frame (the enemy scales by frame
// time, so the damage is a rate).
//
// Each frame the beam scrolls its line's texture with the game clock, casts a ray from the muzzle
// straight up over maxLaserSize on enemyHitLayer and ends the line at the first hit, stretching
// the glow to the hit distance x kGlowPerUnitOfHit and keeping one clone of the hit effect there,
// taken from the object pool (its loop restarted) and given back the frame nothing is hit, and on
// deactivation, so a beam sweeping on and off its targets makes no entity; a hit "enemyShip" gets
// giveDamage(laserDamage) every frame. Without a hit the beam grows over a third of lerpTime; the
// growth clock is never reset, so once grown a beam that loses its target is at full length at
// once. ArtLibrary::line_texture gives the beam a texture that varies only along the line.
#pragma once

#include <cstdint>

#include "platform/core/world.hpp"

namespace sd {

class Animator;
class EnemyHealth;
class LineRenderer;

class LaserBeam : public ComponentOf<LaserBeam> {
public:
  static constexpr float kGlowPerUnitOfHit = 4.35f;  // glow y scale per unit of hit distance

  // Authored.
  Ref<Transform> rayBeginPos;       // the muzzle: start of the beam and of the ray test
  std::uint32_t enemyHitLayer = 0;  // layers the ray test considers
  float maxLaserSize = 0.f;         // full length upward
  float laserGlowMultiplier = 0.f;
  Ref<Entity> laserHitEmitter;   // cloned where the beam hits
  Ref<Entity> laserMeltEmitter;  // cloned once at the muzzle
  int laserDamage = 0;           // passed to the enemy each frame of contact
  float rayDuration = 0.f;       // seconds used by the one-shot firing calls
  Ref<Transform> laserGlow;      // stretched along the beam

  // Run-time state.
  bool laserOn = false;
  Ref<LineRenderer> lineRenderer;
  Ref<Animator> theAnimator;
  float length = 0.f;
  float lerpTime = 1.f;         // seconds over which the beam grows
  float currentLerpTime = 0.f;  // never reset by the beam step
  Ref<Entity> hitParticle;
  Ref<Entity> meltParticle;
  Vec2 endPos{0.f};
  Ref<EnemyHealth> theEnemy;  // kept: an authored field; nothing reads it
  bool canFire = true;

  LaserBeam();

  void start() override;
  void update() override;
  void on_deactivate() override;

  // One-shot firing, for animation events and a test input; play does not use them.
  void actvieLaser();
  void deactiveLaser();
  void FireLaser();
  void enableFiring();
  void turnOfLaser();

private:
  void beam_step();
  void take_sparks(Vec3 at);
  void put_sparks_away();
};

}  // namespace sd
