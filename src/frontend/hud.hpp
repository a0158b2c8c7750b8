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

}  // namespace sd
