// Vibration of what the player holds: a phone's motor in the browser, a game controller's rumble
// on the desktop. The game asks for a pulse; the backend that installed its own Haptics plays it
// on its devices. The plain one (headless runs, tests) plays nothing, and every Haptics counts
// the pulses asked of it and keeps the last, so a run can be checked for what it asked.
#pragma once

#include <cstdint>

#include "platform/core/world.hpp"

namespace sd {

class Haptics : public Service {
public:
  struct Pulse {
    int milliseconds = 0;  // how long, 1 to kLongest
    float strength = 0.f;  // 0 to 1
  };
  static constexpr int kLongest = 1000;

  // Asks for a pulse, held to 1..kLongest ms and 0..1 strength; a pulse of no strength is no
  // pulse and is not counted.
  void pulse(int milliseconds, float strength);
  std::int64_t pulses() const { return pulses_; }
  Pulse last() const { return last_; }

protected:
  // The backend's devices play it; the plain Haptics has none.
  virtual void play(const Pulse&) {}

private:
  std::int64_t pulses_ = 0;
  Pulse last_;
};

}  // namespace sd
