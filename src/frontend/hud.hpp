// Parts of the level's HUD that have behaviour of their own.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

namespace ui {
class Text;
}  // namespace ui

// The endless run's wave number: how many waves the spawner has sent since the level scene
// loaded. The spawner numbers the waves of each script from 0 again when it draws the next one, so
// the counter adds up what it sends across the scripts. The label is rewritten only when the
// number changes.
class WaveCounter : public ComponentOf<WaveCounter> {
public:
  Ref<ui::Text> label;  // the number, in decimal

  void update() override;
  int wave() const { return total_; }

private:
  int total_ = 0;     // waves sent in this run
  int seen_ = 0;      // the spawner's next wave index at the last look
  int written_ = -1;  // what the label shows
};

// A level's wave progress, "n/m": m is the number of waves in the level's script (a boss-class
// wave is one of them), n the wave in play, that is the waves the spawner has sent, held to 1..m
// so that the moment before the first wave reads as the wave to come. Without a script it shows
// nothing and counts 0/0. The label is rewritten only when a number changes.
class WaveProgress : public ComponentOf<WaveProgress> {
public:
  Ref<ui::Text> label;

  void start() override { update(); }
  void update() override;
  int wave() const { return wave_; }
  int waves() const { return waves_; }

private:
  int wave_ = 0;
  int waves_ = 0;
  bool written_ = false;
};

// The ship's health as a whole number beside the bar: the controller's health rounded up (a ship
// with a sliver left never reads 0) and never below 0. Rewritten only when the number changes.
class HealthNumber : public ComponentOf<HealthNumber> {
public:
  Ref<ui::Text> label;

  void start() override { update(); }
  void update() override;
  int shown() const { return shown_; }

private:
  int shown_ = -1;
};

}  // namespace sd
