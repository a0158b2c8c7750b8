/*
 * Connects the prompt's two buttons to their actions when it starts. Each listener holds a Ref and
 * looks the component up again at the click, so a click does nothing once that Ref no longer leads
 * to one.
 */
#include "frontend/quit_prompt.hpp"

#include "platform/app/application.hpp"

namespace sd {

ControlPopupBtnCsS::ControlPopupBtnCsS() {
  operation<&ControlPopupBtnCsS::ActionBtnYesClick>("ActionBtnYesClick");
  operation<&ControlPopupBtnCsS::ActionBtnNoClick>("ActionBtnNoClick");
}

void ControlPopupBtnCsS::start() {
  const Ref<ControlPopupBtnCsS> self(this);
  if (ui::Button* yes = BtnYes.get())
    yes->on_click.add_listener([self] {
      if (ControlPopupBtnCsS* p = self.get()) p->ActionBtnYesClick();
    });
  if (ui::Button* no = BtnNo.get())
    no->on_click.add_listener([self] {
      if (ControlPopupBtnCsS* p = self.get()) p->ActionBtnNoClick();
    });
}

void ControlPopupBtnCsS::ActionBtnYesClick() { Application::of(world()).quit(); }

void ControlPopupBtnCsS::ActionBtnNoClick() { entity().set_active(false); }

}  // namespace sd
