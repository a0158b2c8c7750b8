// What the autopilot sees of a level: the ship, the enemies, the enemy bullets and the pickups as
// they are drawn (position, size and, from one look to the next, their motion). It reads entities
// by layer and tag as a viewer would and changes nothing.
#pragma once

#include <array>

#include <cstdint>
#include <vector>

#include "platform/core/world.hpp"

namespace sd::pilot {

enum class PickupKind : std::uint8_t { Star, Heal, Weapon };

struct Body {
  Vec2 pos{0.f};
  Vec2 vel{0.f};        // taken as straight movers over the short time ahead that counts
  float radius = 0.f;   // the part that touches
  bool deadly = false;  // enemies: a body that destroys the ship at once (a boss)
  PickupKind kind = PickupKind::Star;
  int weapon = 0;  // weapon pickups: which one (0-2 a gun, 3 a level up)

  Vec2 at(float t) const { return pos + vel * t; }
};

struct Sight {
  bool ship_seen = false;
  Vec2 ship{0.f};
  float ship_radius = 0.2f;
  float eat_radius = 0.5f;   // the ship's collector of heal pickups
  bool untouchable = false;  // the ship blinks after a hit or shows its shield
  std::vector<Body> bullets, enemies, pickups;
  // Where the ship may not go (the HUD's item buttons, grown by the ship's size): lower left and
  // upper right corners; an empty box (lo.x >= hi.x) is none.
  struct Box {
    Vec2 lo{0.f}, hi{0.f};
  };
  std::array<Box, 2> keep_out{};
  double time = 0.0;  // the game clock when it was taken
};

// `p` moved straight up out of any box of the look's keep_out it is inside.
Vec2 clear_of_keep_out(const Sight& sight, Vec2 p);

// Keeps each body's last positions between looks, so that motion can be told from two looks.
class Eyes {
public:
  // Fills `out` from the world as it was drawn last. Allocates only while its lists grow.
  void look(World& world, Sight& out);
  void forget();  // a new level: nothing moves from where it was before

private:
  struct Track {
    std::uint32_t gen = 0;
    long long seen = -1;  // the look that saw it last
    Vec2 pos{0.f}, vel{0.f};
    bool has_vel = false;
  };
  Track& track(ObjectId id);
  // Updates the body's motion from its track (each new measure counted with weight `blend`); a
  // body that jumped (pooled and sent again) or was not seen in the last look starts afresh,
  // moving along `heading` at `guess` units a second.
  void follow(ObjectId id, Body& b, double now, Vec2 heading, float guess, float blend);

  std::vector<Track> tracks_;  // by object slot
  long long looks_ = 0;
  double last_time_ = 0.0;
};

}  // namespace sd::pilot
