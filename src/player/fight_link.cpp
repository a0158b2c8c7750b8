/*
 * Forwards gun and damage calls to the objects that carry them out. The two level calls look up
 * GunController::Ins afresh, so no controller is remembered here.
 */
#include "player/fight_link.hpp"

#include "enemies/enemy.hpp"
#include "player/guns.hpp"
#include "player/player.hpp"

namespace sd {

bool FightLink::ChangeLeverGun() {
  GunController* guns = GunController::Ins.get();
  return guns && guns->ChangeLeverGun();
}

bool FightLink::ChangeLeverGunDown() {
  GunController* guns = GunController::Ins.get();
  return guns && guns->ChangeLeverGunDown();
}

// An n outside 0..2 changes no gun and reports false.
bool FightLink::ChangeGun(PlayerCs& player, int n) {
  switch (n) {
    case 0: return player.ChangeGun0();
    case 1: return player.ChangeGun1();
    case 2: return player.ChangeGun2();
    default: return false;
  }
}

void FightLink::HieuHealth(EnemyCs& enemy, int damage) { enemy.HieuHealth(damage); }

}  // namespace sd
