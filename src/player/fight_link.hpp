// The calls this side of the ship makes into the guns and into enemy damage: the health panel
// lowers the active gun's level on a bullet hit, weapon pickups switch guns or raise the level,
// and the ultimate hits every enemy. They go through this one service, so that tests can stand
// in for the guns and watch the hits.
//
// The base class makes the real calls. A gun call reports false without a gun controller (or
// when the controller cannot reach a gun's slot); the calling operation ends at that step.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class PlayerCs;
class EnemyCs;

class FightLink : public Service {
public:
  // GunController.Ins.ChangeLeverGun(): the active gun gains a weapon level.
  virtual bool ChangeLeverGun();
  // GunController.Ins.ChangeLeverGunDown(): the active gun loses a weapon level.
  virtual bool ChangeLeverGunDown();
  // PlayerCs.ChangeGun0/1/2(): gun n becomes the only active gun and IdGun = n.
  virtual bool ChangeGun(PlayerCs& player, int n);
  // EnemyCs.HieuHealth(damage): a hit as a player shot of that damage deals it.
  virtual void HieuHealth(EnemyCs& enemy, int damage);

  static FightLink& of(World& world) { return world.service<FightLink>(); }
};

}  // namespace sd
