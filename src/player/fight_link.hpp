// The calls this side of the ship makes into the guns and into enemy damage: the health panel
// lowers the active gun's level on a bullet hit, weapon pickups switch guns or raise the level,
// and the ultimate hits every enemy. They go through this one service so that the gun
// controller and the enemies' damage handling stay where they are kept.
//
// The base class is a ship without a gun controller: every gun call reports false, which ends
// the calling operation at that step. An enemy hit takes the damage off the enemy's health and
// kills it at 0 or less.
#pragma once

#include "platform/world.hpp"

namespace sd {

class PlayerCs;
class EnemyCs;

class FightLink : public Service {
public:
  // GunController.Ins.ChangeLeverGun(): the active gun gains a weapon level.
  virtual bool ChangeLeverGun() { return false; }
  // GunController.Ins.ChangeLeverGunDown(): the active gun loses a weapon level.
  virtual bool ChangeLeverGunDown() { return false; }
  // PlayerCs.ChangeGun0/1/2(): gun n becomes the only active gun and IdGun = n.
  virtual bool ChangeGun(PlayerCs&, int /*n*/) { return false; }
  // A hit of `damage` on an enemy, as a player shot of that damage would deal it.
  virtual void HieuHealth(EnemyCs& enemy, int damage);

  static FightLink& of(World& world) { return world.service<FightLink>(); }
};

}  // namespace sd
