// A stand-alone target whose health shows as a bar (its entity's first child) that shrinks
// sideways under continuous damage; at empty the target explodes and switches itself off, and
// the bar is full again for a later use.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class EnemyHealth : public ComponentOf<EnemyHealth> {
public:
  float Health = 50.f;  // a full bar empties after Health / dmg seconds of calls
  Ref<Entity> explosionFabs;

  void start() override;
  // Called once per frame while something drains the target at `dmg` per second.
  void giveDamage(float dmg);

private:
  Ref<Entity> healthBar;  // the first child, taken at start
};

}  // namespace sd
