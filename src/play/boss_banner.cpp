#include "play/boss_banner.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui.hpp"

namespace sd {

void BossBanner::start() {
  if (Entity* p = panel.get(); p && left_ <= 0.f) p->set_active(false);
}

void BossBanner::announce() {
  ++announced_;
  left_ = seconds;
  if (Entity* p = panel.get()) p->set_active(true);
}

void BossBanner::update() {
  if (left_ <= 0.f) return;
  left_ -= world().time().delta_time;
  Entity* p = panel.get();
  if (left_ <= 0.f) {
    left_ = 0.f;
    if (p) p->set_active(false);
    return;
  }
  // Three pulses a second, never dimmer than 70 % of full, fading out over the last half second.
  if (ui::Text* t = words.get()) {
    const float shown = seconds - left_;
    const float pulse = 0.85f + 0.15f * std::cos(shown * 6.f * 3.14159265f);
    t->color.a = pulse * std::clamp(left_ / 0.5f, 0.f, 1.f);
  }
}

}  // namespace sd
