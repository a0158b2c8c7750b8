#include "frontend/toast.hpp"

#include <algorithm>

namespace sd {

bool Toast::say(World& world, const std::string& text) {
  Toast* toast = world.find_component<Toast>();
  if (!toast) return false;
  toast->show(text);
  return true;
}

void Toast::start() {
  if (left_ <= 0.f)
    if (Entity* p = plate.get()) p->set_active(false);
}

void Toast::show(const std::string& text) {
  Entity* p = plate.get();
  ui::Text* label = message.get();
  if (!p || !label) return;
  if (!colours_read_) {
    if (const ui::Image* b = back.get()) back_color_ = b->color;
    text_color_ = label->color;
    colours_read_ = true;
  }
  label->text = text;
  left_ = kHold + kFade;
  set_alpha(1.f);
  p->set_active(true);
  world().service<ToastLog>().shown.push_back(text);
}

void Toast::set_alpha(float a) {
  if (ui::Image* b = back.get()) b->color = back_color_.with_alpha(back_color_.a * a);
  if (ui::Text* t = message.get()) {
    t->color = text_color_.with_alpha(text_color_.a * a);
    t->shadow_color = t->shadow_color.with_alpha(0.55f * a);
  }
}

void Toast::update() {
  if (left_ <= 0.f) return;
  // Menus run at time scale 1, but a message still goes on a paused screen.
  left_ -= world().time().unscaled_delta_time;
  if (left_ <= 0.f) {
    left_ = 0.f;
    if (Entity* p = plate.get()) p->set_active(false);
    return;
  }
  set_alpha(std::min(1.f, left_ / kFade));
}

}  // namespace sd
