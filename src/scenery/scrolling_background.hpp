// Endless vertical scrolls of a background texture. Both move their renderer's own material with
// the game clock and keep only the fraction of the offset, so it never loses precision.
#pragma once

#include <memory>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"

namespace sd {

// Picks one of three looks when it starts, then scrolls it with the game clock.
class ScrollingBackground : public ComponentOf<ScrollingBackground> {
public:
  float speed = 0.5f;  // texture heights per second of game time
  std::shared_ptr<Material> mat1, mat2, mat3;
  void start() override;
  void update() override;
};

// Scrolls its renderer's own material with the game clock.
class ScrollingBackground1 : public ComponentOf<ScrollingBackground1> {
public:
  float speed = 1.f;
  void update() override;
};

}  // namespace sd
