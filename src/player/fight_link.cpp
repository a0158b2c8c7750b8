#include "player/fight_link.hpp"

#include "enemies/enemy.hpp"

namespace sd {

void FightLink::HieuHealth(EnemyCs& enemy, int damage) {
  enemy.healthEnemy -= static_cast<float>(damage);
  if (enemy.healthEnemy <= 0.f) {
    enemy.healthEnemy = 0.f;
    enemy.EnemyDie();
  }
}

}  // namespace sd
