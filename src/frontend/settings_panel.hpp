// The main menu's settings panel (`HomeButton::Amthanh`): the sound toggle (HomeButton's), the
// effects and music volume sliders, the screen-shake and vibration switches and the difficulty's
// three choices. The settings live in the preference store ("SfxVolume", "MusicVolume",
// "ScreenShake", "Vibration", "Difficulty") and are shown from it whenever the panel opens. The
// switches and a difficulty are stored when pressed; a volume when its slider is let go (or the
// panel closes while it is held), so that a drag writes the file once and not for every step.
// The chosen difficulty shows in its full colours, the other two dimmed; while the run's
// --difficulty overrides the setting, the difficulty's hint says which one this run plays at.
// SHOW TIPS AGAIN marks every first-minute tip as not seen (frontend/tips.hpp), so they show
// again from the next level on.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"
#include "words/difficulty.hpp"
#include "words/pref_keys.hpp"

namespace sd {

class SettingsPanel : public ComponentOf<SettingsPanel> {
public:
  Ref<ui::Slider> VolumeSlider;  // the range of keys::SfxVolume, whole numbers
  Ref<ui::Text> VolumeValue;     // "80%"
  Ref<ui::Slider> MusicSlider;   // the range of keys::MusicVolume, whole numbers
  Ref<ui::Text> MusicValue;
  Ref<ui::Button> ShakeSwitch;      // its own image shows switchOn or switchOff
  Ref<ui::Text> ShakeValue;         // "ON" or "OFF"
  Ref<ui::Button> VibrationSwitch;  // the same for vibration
  Ref<ui::Text> VibrationValue;
  std::shared_ptr<const Sprite> switchOn, switchOff;
  // RELAXED, NORMAL and HARD, in the order of kDifficulties.
  std::array<Ref<ui::Button>, 3> DifficultyButtons;
  Ref<ui::Text> DifficultyHint;  // what the setting is for, or the run's --difficulty
  std::string hint_text;         // the hint as the panel was built
  Ref<ui::Text> TipsCaption;     // SHOW TIPS AGAIN, or TIPS WILL SHOW once none is seen

  SettingsPanel();
  // Shows the stored settings.
  void on_activate() override;
  // Stores a volume still held.
  void on_deactivate() override;

  // Bound to the effects slider's value-changed event: shows the volume.
  void VolumeChanged();
  // Bound to the effects slider's release: stores the volume and plays the button sound at it.
  void VolumeReleased();
  // The same two for the music slider (the click plays at the effects volume).
  void MusicChanged();
  void MusicReleased();
  // Bound to the switch: turns screen shake off or on, with the button sound.
  void ShakeClick();
  // Bound to the vibration switch: turns the phone's and the controllers' pulses off or on.
  void VibrationClick();
  // Bound to the three difficulty buttons: stores that difficulty, with the button sound. A level
  // reads it when it starts.
  void DifficultyRelaxed();
  void DifficultyNormal();
  void DifficultyHard();
  // Bound to SHOW TIPS AGAIN: every tip shows again, with the button sound.
  void TipsReset();

private:
  // A slider's value as a whole percent within the key's range; -1 without the slider.
  static int percent_of(const Ref<ui::Slider>& slider, keys::PrefKey key);
  void store(const Ref<ui::Slider>& slider, keys::PrefKey key);
  static void show(const Ref<ui::Text>& label, int percent);
  void show_shake(bool on);
  void show_switch(const Ref<ui::Button>& button, const Ref<ui::Text>& value, bool on);
  // Turns a switch's setting over and shows it; its new value.
  bool flip(keys::PrefKey key);
  void choose_difficulty(Difficulty d);
  void show_difficulty(Difficulty d);
  void show_tips();
};

}  // namespace sd
