#include "platform/input/haptics.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

void Haptics::pulse(int milliseconds, float strength) {
  // NaN compares false both ways: it is no strength.
  if (!(strength > 0.f)) return;
  Pulse p;
  p.milliseconds = std::clamp(milliseconds, 1, kLongest);
  p.strength = std::min(strength, 1.f);
  ++pulses_;
  last_ = p;
  play(p);
}

}  // namespace sd
