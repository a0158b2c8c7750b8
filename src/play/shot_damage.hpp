// The damage a player shot carries. The shots (player/shots.hpp) derive from it; an enemy reads
// it from any "BulletPlayer" that reaches it, without knowing the kinds of shot.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class Bullet_Player : public Component {
public:
  Ref<Transform> _trans;  // its own transform, taken on activation
  float speed = 5.f;      // world units per second (the straight shot's)
  int scoreDan = 0;       // damage of one hit on an enemy
};

}  // namespace sd
