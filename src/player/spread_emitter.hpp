// BulletPlayer, the spread emitter: every 0.2 s while its entity is active (the repeating call
// "SpawnDan", first at once) it fires a volley of one to four pooled shots, laid out by the
// ship's `status` (how many) and `id` (which shot kind, and how the outer shots lean). It fires
// nothing once the level is won.
#pragma once

#include <span>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

// Turns `from` towards `to` in the plane the two span, by the smaller of the angle between them
// and `max_radians` (never less than 0), keeping the length of `from`. A zero vector on either
// side leaves `from` as it is; opposite vectors turn about an axis of their own choosing.
Vec3 rotate_towards(Vec3 from, Vec3 to, float max_radians);

// A tilted rotation: `position` (seen as a vector from the world origin) turned towards `d`
// within `max_radians`, then the look rotation of the result with world up as the up hint.
Quat tilted_rotation(Vec3 position, Vec3 d, float max_radians);

class BulletPlayer : public ComponentOf<BulletPlayer> {
public:
  static constexpr float kPeriod = 0.2f;

  // One shot of a volley: where it starts from the emitter and how it is turned (the emitter's
  // rotation, or tilted towards `toward` within `within` radians).
  struct Shot {
    Vec3 offset;
    bool tilted = false;
    Vec3 toward{0.f};
    float within = 0.f;
  };
  // The volley for a status and a kind, in firing order; empty when it fires nothing.
  static std::span<const Shot> volley(int status, int kind);

  float fireRate = 0.5f;                   // kept: an authored field; the emitter fires every kPeriod
  std::vector<Ref<Entity>> bullet_player;  // shot templates by kind 0, 1, 2

  BulletPlayer() { operation<&BulletPlayer::SpawnDan>("SpawnDan"); }

  void on_activate() override;
  void on_deactivate() override;
  // The volley step: nothing after the win; otherwise the kind is read from the ship and its
  // volley fired. It ends at the first shot whose template is missing.
  void SpawnDan();

  int kind() const { return IDBull; }

private:
  int IDBull = 0;  // the kind in use, copied from the ship at each volley
};

}  // namespace sd
