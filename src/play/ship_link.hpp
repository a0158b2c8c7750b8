// What the level's rules and the enemies need of the player's ship and of its health panel.
// The ship's components stand on a floor above (player/); they derive from these bases and
// publish themselves here when they are created, beside their own singletons, so that code on
// this floor and the enemies' reach them without including the ship's headers. Each handle
// holds the instance created last and reads as absent once it is gone.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// The ship (PlayerCs).
class ShipLink : public Component {
public:
  static Ref<ShipLink> Current;

  virtual int score() const = 0;  // the level score
  virtual void add_score(int points) = 0;
  virtual int active_gun() const = 0;  // 0, 1 or 2
  // The rocket launcher that a boss-class enemy switches on when it begins its loop.
  virtual Entity* rocket_launcher() const = 0;
};

// The health panel (healthBar).
class HealthPanelLink : public Component {
public:
  static Ref<HealthPanelLink> Current;

  // Writes the ship's score into the score label.
  virtual void show_score() = 0;
  // The burst an enemy bullet leaves where it hits the ship or dissolves at a win.
  virtual Entity* bullet_burst() const = 0;
};

}  // namespace sd
