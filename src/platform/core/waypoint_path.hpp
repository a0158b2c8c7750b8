// An authored list of waypoints on a scene entity (world space, in authored order).
#pragma once

#include <vector>

#include "platform/core/world.hpp"

namespace sd {

class WaypointPath : public ComponentOf<WaypointPath> {
public:
  std::vector<Vec3> points;
  WaypointPath() = default;
  explicit WaypointPath(std::vector<Vec3> p) : points(std::move(p)) {}
};

}  // namespace sd
