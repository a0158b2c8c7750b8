// The main menu's buttons: play through the level map, endless mode, the store page, the sound
// toggle and the settings panel; the back key.
//
// The back key (or the controller's B) closes what is open over the menu, the topmost first: the
// quit prompt (as its No does), else the settings panel (as DONE does). Over the bare menu it
// runs ActionBtnQuitClick, which only plays the click; the quit button calls it and the prompt's
// "Show". Mute is the listener's
// state for the rest of the run (paused, volume 0), never stored; isVolum starts false on every
// load of the menu. The click is ManagerSound's.
#pragma once

#include <memory>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

class HomeButton : public ComponentOf<HomeButton> {
public:
  Ref<ui::Button> BtnRate;
  // The sound toggle. Its face is the image of its "Icon" child, or its own image when it has
  // no such child.
  Ref<ui::Button> BtnSound;
  std::shared_ptr<const Sprite> soundOn, soundOff;  // the toggle's two faces
  Ref<Entity> Amthanh;                              // the settings panel
  Ref<ui::Popup> quit_prompt;                       // closed by the back key while it is up

  HomeButton();

  // Time scale 1, the toggle's face from the listener volume (1: on, 0: off, else left alone),
  // the rate and sound buttons wired, and the advertising service's banner, when there is one.
  void start() override;
  // The back key (escape) closes the open prompt or panel, else runs ActionBtnQuitClick.
  void update() override;

  void ActionBtnPlayClick();     // normal mode ("EL" 0), through the level map
  void ActionBtnELClick();       // endless mode ("EL" 1), straight into the level scene
  void ActionBtnRateClick();     // the game's store page, where a phone store has one
  void ActionBtnSoundClick();    // mutes or unmutes the listener
  void ActionBtnSettingClick();  // shows the settings panel (no sound)
  void ActionBtnExitClick();     // hides it (no sound)
  void ActionBtnQuitClick();     // the button sound only

  // True after the toggle muted the game; false whenever the menu is loaded.
  bool muted_by_toggle() const { return isVolum; }
  // The image that shows the toggle's face; null without a toggle.
  ui::Image* sound_face() const;

private:
  bool isVolum = false;
};

}  // namespace sd
