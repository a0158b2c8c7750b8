#include "enemies/enemy_health.hpp"

namespace sd {

void EnemyHealth::start() { healthBar = entity().child(0); }

void EnemyHealth::giveDamage(float dmg) {
  Entity* bar = healthBar.get();
  if (!bar) return;
  Transform& bt = bar->transform();
  float x = bt.local_scale().x - world().time().delta_time * dmg / Health;
  if (x <= 0.f) {
    entity().set_active(false);
    Entity* boom = explosionFabs.get();
    if (!boom) return;
    world().clone(*boom, nullptr, transform().position(), Quat{1.f, 0.f, 0.f, 0.f});
    x = 1.f;
  }
  bt.set_local_scale({x, bt.local_scale().y, 0.f});
}

}  // namespace sd
