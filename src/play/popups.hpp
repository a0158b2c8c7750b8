// Small components of the result popups.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

// A popup button that pauses and resumes game time.
class PopUpCs : public ComponentOf<PopUpCs> {
public:
  bool paused = false;

  PopUpCs() { operation<&PopUpCs::PauseScreen>("PauseScreen"); }
  void start() override { paused = false; }
  // Flips `paused`: time scale 0 while paused, 1 otherwise.
  void PauseScreen();
};

// On the win popup: it grows from its authored scale to full size when it first opens.
class PopUpWinCs : public ComponentOf<PopUpWinCs> {
public:
  static constexpr float kScaleSeconds = 1.f;
  void start() override;
};

}  // namespace sd
