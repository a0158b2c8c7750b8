// The warning banner of a boss's arrival: a boss-class enemy's entry and the authored boss's
// start call `announce` (beside the warning sound), and the banner across the upper screen shows
// for `seconds` of game time, its words pulsing, then hides. It lets every press through, so the
// ship steers on under it. A second arrival while it shows starts its time again. It counts the
// arrivals it announced, for the run report and tests.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

namespace ui {
class Text;
}  // namespace ui

class BossBanner : public ComponentOf<BossBanner> {
public:
  static inline Ref<BossBanner> Instance;

  Ref<Entity> panel;    // shown while the warning lasts
  Ref<ui::Text> words;  // pulses while shown
  float seconds = 2.4f;

  void on_create() override { Instance = this; }
  void start() override;
  void update() override;

  void announce();
  bool showing() const { return left_ > 0.f; }
  int announced() const { return announced_; }

private:
  float left_ = 0.f;
  int announced_ = 0;
};

}  // namespace sd
