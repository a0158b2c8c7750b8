#include "platform/ui/ui.hpp"

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

// Button

void Button::on_activate() {
  Event<>::keep_room();
  interface_changed(world());
}

void Button::on_deactivate() {
  pressed_ = false;
  hovered_ = false;
  interface_changed(world());
}

SelectionState Button::state() const {
  // Comes first because UiSystem::step marks a hovered button even when it is not interactable;
  // pressed then outranks hovered, as a held button can carry both marks.
  if (!interactable) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Button::tint() const {
  switch (state()) {
    case SelectionState::Disabled: return disabled_color;
    case SelectionState::Pressed: return pressed_color;
    case SelectionState::Highlighted: return highlighted_color;
    case SelectionState::Normal: break;
  }
  return normal_color;
}

// Popup

Popup::Popup() {
  operation<&Popup::Show>("Show");
  operation<&Popup::Hide>("Hide");
  operation<&Popup::Toggle>("Toggle");
}

}  // namespace sd::ui
