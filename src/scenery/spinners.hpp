// Decorative spinners of the scenery.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// Turns the planet clockwise by `speed` degrees every frame (a per-frame amount: it keeps
// turning while the game is paused).
class earthxoay : public ComponentOf<earthxoay> {
public:
  float speed = 0.f;
  void update() override;
};

// Turns about the local z axis by `speed` degrees per second of game time.
class rotate : public ComponentOf<rotate> {
public:
  int speed = 10;
  void update() override;
};

}  // namespace sd
