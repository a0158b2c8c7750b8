// Where the autopilot steers: every candidate point of the area under the formation is scored by
// flying the ship there (it eases towards the drag target) against the bullets and enemies moved
// ahead along their motion, plus the line of fire, the height it likes, pickups on the way and
// how far the target jumps. The lowest score wins.
//
// The candidates: the last target, the ship, the line of fire, a 13 x 6 grid over the tuning's
// area, rings around the ship and the pickups ahead. Each is flown as the ship eases (the follow
// rate) against every mover carried along its motion: every frame for the first four, then every
// step_frames, the gap measured along the segment between moments, so a fast move cannot pass
// through a bullet. A hit costs `hit`, a near pass `near`, and enemies count `ram` times a bullet.
// The cheap terms (line of fire, height, jump, edges, pickups met) come first, so a candidate
// stops counting once it is worse than the best so far.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "pilot/sight.hpp"
#include "pilot/tuning.hpp"

namespace sd::pilot {

struct Plan {
  Vec2 target{0.f};
  float score = 0.f;
  // Seconds until the chosen way meets a bullet or an enemy (infinity: it does not, as foreseen).
  float first_hit = std::numeric_limits<float>::infinity();
  int crowd = 0;  // enemy bullets within the tuning's crowd radius of the ship
};

// How many of the look's enemy bullets are within `radius` of the ship.
int bullets_near(const Sight& sight, float radius);

class Planner {
public:
  // `previous` is the last target; `aim_x` the line of fire wanted (none without a target);
  // `careless` lets it ignore bullets (the ship cannot be hit for a while).
  Plan choose(const Sight& sight, const PilotTuning& tuning, Vec2 previous, std::optional<float> aim_x, bool careless);

  // The enemy to aim at: the one nearest the last aim (while it lives), else the one that is
  // nearest in line and lowest; its x led by the shots' flight time. None without enemies in
  // view above the ship.
  std::optional<float> aim(const Sight& sight, const PilotTuning& tuning, float view_top);

  // The score of flying to `target` (exposed for tests). `first_hit` as in Plan.
  float score(const Sight& sight, const PilotTuning& tuning, Vec2 target, Vec2 previous, std::optional<float> aim_x,
              bool careless, float best, float& first_hit);

private:
  void prepare(const Sight& sight, const PilotTuning& tuning);

  struct Mover {
    const Body* body;
    Vec2 lo, hi;   // where it goes over the horizon, grown by its reach
    float reach;   // its radius and the ship's
    float weight;  // enemies count w_ram times a bullet; bosses kill
  };
  std::vector<Mover> movers_;
  std::vector<Vec2> candidates_;
  std::vector<float> decay_;  // the part of the gap left after each foreseen step
  std::vector<float> times_;
  std::optional<Vec2> last_aim_;
};

}  // namespace sd::pilot
