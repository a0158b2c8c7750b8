// Short messages on screen ("toasts"): a line of text on a dark plate that shows for a moment
// and fades. A screen that can say something holds one Toast (built with its canvas, hidden);
// `Toast::say` puts a message on it, replacing the one on show. Every message shown is kept in
// the world's ToastLog for the run report's `toasts`. The plate and its label are made once with
// the screen; a message allocates only its text, and only on the menus, never in a level.
#pragma once

#include <string>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

// The messages shown on screen in this run, oldest first.
class ToastLog : public Service {
public:
  std::vector<std::string> shown;
};

class Toast : public ComponentOf<Toast> {
public:
  static constexpr float kHold = 1.8f;   // seconds fully on show
  static constexpr float kFade = 0.45f;  // seconds of fading out

  Ref<Entity> plate;  // the plate with the label, shown while a message is up
  Ref<ui::Image> back;
  Ref<ui::Text> message;

  // Shows `text` on the scene's toast, if it has one, and logs it; false when there is none.
  static bool say(World& world, const std::string& text);

  void show(const std::string& text);
  bool showing() const { return left_ > 0.f; }
  void start() override;
  void update() override;

private:
  void set_alpha(float a);
  float left_ = 0.f;  // seconds until the message is gone
  Color back_color_{};
  Color text_color_{};
  bool colours_read_ = false;
};

}  // namespace sd
