// The level's pause screen. The pause button (P or the controller's Start, as its shortcut), the
// back key (Escape) or the window losing focus stops the ship's play and game time and opens the
// pause popup with the level number (on Android after an interstitial advert); resume starts
// time again. The popup's restart and level-map buttons are the result buttons of
// the gameplay controller. Pausing is refused once the level is won or lost.
#pragma once

#include <string>

#include "platform/core/world.hpp"

namespace sd {

namespace ui {
class Text;
}  // namespace ui

class WaveCounter;

class Pause : public ComponentOf<Pause> {
public:
  Ref<Entity> popUpPause;   // the pause popup; hidden when the component starts
  Ref<ui::Text> ShowLevel;  // "Level: " and the level number
  bool checktrue = false;   // true while paused (or while the advert before the popup shows)
  // In endless mode the level number means nothing to the player: with a counter the label
  // names the mode and the wave instead ("Endless: wave 4").
  Ref<WaveCounter> waves;

  Pause();

  void start() override;  // hides the popup
  // The back key (escape) runs PauseScreen, and so does the application losing focus while the
  // level is not paused already.
  void update() override;

  // The pause button and the back key. Nothing when the level is won or lost; otherwise the
  // camera shake stops, the label is written, the ship's play flag is cleared and the popup opens
  // (through an interstitial on Android when there is an advertising service).
  void PauseScreen();
  // Shows the popup and stops game time. Called at once on desktop and from the advert's callback
  // on Android; should the level have been won or lost while the advert showed, it opens nothing
  // and gives the play flag back.
  void ShowPopupPause();
  // The resume button: nothing when the level is won or lost; otherwise the button sound, time
  // scale 1, the play flag set and the popup hidden.
  void btnResume();

  // The label's text for the level being played.
  std::string level_text() const;

private:
  static bool level_over();
  bool was_focused_ = true;  // the application's focus at the last update
};

}  // namespace sd
