// The player's ship component.
#pragma once

#include "platform/world.hpp"

namespace sd {

class PlayerCs : public Behaviour<PlayerCs> {
public:
  static Ref<PlayerCs> Ins;

  Ref<Entity> bullet;   // switched on when a boss-class enemy begins its loop
  int IdGun = 0;        // the active gun
  int ScorePlayer = 0;  // the level score

  void awake() override { Ins = this; }
};

}  // namespace sd
