#include "platform/app/window_size.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

// 9 x 16 steps in `share` of `side` window units.
int steps_in(int side, int step) {
  return static_cast<int>(std::floor(static_cast<double>(side) * kComfortableShare / step));
}

}  // namespace

WindowPlacement opening_placement(const WindowPlacement& wanted, const WindowLimits& limits) {
  WindowPlacement p = wanted;
  p.size_kept = true;
  const bool known = limits.usable_width > 0 && limits.usable_height > 0;
  const bool fits = wanted.size_kept && wanted.width <= limits.usable_width && wanted.height <= limits.usable_height;
  if (known && !fits) {
    const int steps = std::max(0, std::min(steps_in(limits.usable_width, 9), steps_in(limits.usable_height, 16)));
    p.width = steps * 9;
    p.height = steps * 16;
  }
  p.width = std::max(p.width, limits.min_width);
  p.height = std::max(p.height, limits.min_height);
  return p;
}

}  // namespace sd
