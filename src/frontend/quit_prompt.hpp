// The quit prompt: Yes closes the application (the run ends after the frame), No hides the prompt.
#pragma once

#include "platform/core/world.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

class ControlPopupBtnCsS : public ComponentOf<ControlPopupBtnCsS> {
public:
  Ref<ui::Button> BtnYes, BtnNo;

  ControlPopupBtnCsS();
  // Wires BtnYes to ActionBtnYesClick and BtnNo to ActionBtnNoClick.
  void start() override;

  void ActionBtnYesClick();  // quits the application
  void ActionBtnNoClick();   // hides the prompt (its own entity)
};

}  // namespace sd
