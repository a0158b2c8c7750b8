// A bullet-pattern emitter: a component that fires its authored list of bullet patterns when
// begun, ignores a begin while it is running, and stops sequencing when stopped or deactivated.
//
// Angles follow the bullet convention: a bullet rotated a degrees about z flies in the world
// direction (sin a, -cos a): 0 is straight down, 90 to the right, 180 straight up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"

namespace sd {

struct BulletPattern {
  enum class Kind : std::uint8_t {
    Fan,     // count bullets spread evenly over `arc` degrees around `angle`
    Ring,    // count bullets evenly round the full circle, the first at `angle`
    Spiral,  // count single bullets, each `step` degrees on from the last, `shot_delay` apart
    Aimed,   // a fan like Fan, centred on the direction to the target at firing time
    Random,  // count bullets at random angles within `arc` degrees around `angle`
  };
  Kind kind = Kind::Fan;
  Ref<Entity> bullet;  // the bullet template
  float speed = 0.f;   // handed to the spawner; 0 keeps the template's speed
  int count = 1;
  float angle = 0.f;
  float arc = 0.f;
  float step = 10.f;        // Spiral only
  int repeats = 1;          // how many times the pattern fires (Spiral: the whole spiral)
  float shot_delay = 0.1f;  // seconds between repeats (Spiral: between its single shots)
  float pause_after = 0.f;  // seconds before the next pattern of the list
};

class BulletEmitter : public ComponentOf<BulletEmitter> {
public:
  // Makes one bullet: template, world position, rotation, speed (0: the template's own).
  // The game points this at its object pool; by default bullets are plain clones.
  using Spawner = std::function<Entity*(Entity& bullet, Vec3 position, const Quat& rotation, float speed)>;
  static Spawner spawner;

  std::vector<BulletPattern> patterns;
  std::string target_tag;  // what Aimed patterns aim at (the first active entity with it); none: no aim
  std::string bullet_tag;  // given to every bullet made; empty: the bullet keeps its template's
  bool loop = false;       // start the list again when it is done

  void begin();
  void stop();
  bool running() const { return running_; }
  int bullets_fired() const { return fired_; }

  // Direction helpers shared with other fire code.
  static Quat rotation_for(float angle_deg) { return euler_z(angle_deg); }
  static float angle_towards(Vec3 from, Vec3 to);

  void on_deactivate() override { running_ = false; }

private:
  Sequence run();
  void fire(const BulletPattern& p, int shot_index);
  void shoot(const BulletPattern& p, float angle);
  bool running_ = false;
  int fired_ = 0;
};

}  // namespace sd
