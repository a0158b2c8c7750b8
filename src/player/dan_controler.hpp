// The straight player projectile. Besides its own damage it is where the boss reads the damage
// of a hit: every shot that touches the boss costs it the `scoreDan` of the projectile component
// created last (`Instance`).
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class DanControler : public Behaviour<DanControler> {
public:
  static inline Ref<DanControler> Instance;  // the projectile component created last

  float speed = 5.f;  // world units per second along its own up axis
  int scoreDan = 0;   // damage value: what the boss loses per hit

  void awake() override { Instance = this; }
};

}  // namespace sd
