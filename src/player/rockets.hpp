// The rocket launcher: while its entity is active it throws out a salvo of six pooled rockets
// every 0.8 s, the first 0.5 s after it was switched on. Each rocket spreads from the launcher to
// a point of two mirrored wings behind it, fixed when the salvo is fired, and then flies by its
// own components (DanControler's straight flight). ReturnOutsideView gives a rocket back to the
// pool once it has left the view.
#pragma once

#include <array>

#include "platform/core/world.hpp"

namespace sd {

class DanRocket : public ComponentOf<DanRocket> {
public:
  static constexpr float kFirstDelay = 0.5f;
  static constexpr float kPeriod = 0.8f;
  static constexpr float kSpreadSeconds = 0.5f;
  // Where the six rockets of a salvo end their spread, from the launcher, in firing order.
  static constexpr std::array<Vec3, 6> kOffsets = {Vec3{0.2f, -0.4f, 0.f},  Vec3{0.6f, -0.4f, 0.f},
                                                   Vec3{0.4f, -0.1f, 0.f},  Vec3{-0.2f, -0.4f, 0.f},
                                                   Vec3{-0.6f, -0.4f, 0.f}, Vec3{-0.4f, -0.1f, 0.f}};

  Ref<Entity> rocket;  // the rocket template

  DanRocket() { operation<&DanRocket::InstanceRocket>("InstanceRocket"); }

  void on_activate() override;
  void on_deactivate() override;
  // One salvo; it ends at the first rocket that cannot be taken (no template, no controller).
  void InstanceRocket();
};

// Rockets launched in the run, over every level (the run report's `rockets_fired`).
struct RocketCount : Service {
  long long fired = 0;
};

// Gives its entity back to the pool once it is above the top of the view by `margin`, or that
// far beyond a side or the bottom (a rocket turned away from the top would otherwise fly on for
// ever). Its tweens end when it is given back, so that a clone taken again is not moved by the
// spread of its previous flight.
class ReturnOutsideView : public ComponentOf<ReturnOutsideView> {
public:
  float margin = 0.3f;      // beyond the top edge
  float side_margin = 1.f;  // beyond the sides and the bottom

  void on_activate() override;
  void on_deactivate() override;
  void update() override;

private:
  float _maxX = 0.f, _maxY = 0.f;
};

}  // namespace sd
