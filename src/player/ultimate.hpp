// The "Ultimate" button's action: one owned ultimate is spent on a blast that clears the screen
// of enemy bullets and deals every enemy in play a heavy hit.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class UltimateBlast : public Behaviour<UltimateBlast> {
public:
  Ref<Entity> effect;      // the blast wave, taken from the pool at the ship; grows over the view
  int damage = 1500;       // more than any ordinary enemy's health; a dent in a boss
  float shake = 0.15f;     // seconds of camera shake
  float wave_scale = 28.f;  // the wave's scale at the end of its growth: past the view's edges
  float wave_seconds = 0.6f;

  UltimateBlast() { operation<&UltimateBlast::Fire>("Fire"); }

  // Spends an ultimate and blasts; nothing when none is owned, the ship is gone, or the level
  // is over.
  void Fire();
};

}  // namespace sd
