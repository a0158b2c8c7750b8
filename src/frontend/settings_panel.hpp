// The main menu's settings panel (`HomeButton::Amthanh`): the sound toggle (HomeButton's), the
// effects and music volume sliders and the screen-shake switch. The settings live in the
// preference store ("SfxVolume", "MusicVolume", "ScreenShake") and are shown from it whenever the
// panel opens. The switch is stored when pressed; a volume when its slider is let go (or the panel
// closes while it is held), so that a drag writes the file once and not for every step.
#pragma once

#include <memory>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"
#include "words/pref_keys.hpp"

namespace sd {

class SettingsPanel : public ComponentOf<SettingsPanel> {
public:
  Ref<ui::Slider> VolumeSlider;  // the range of keys::SfxVolume, whole numbers
  Ref<ui::Text> VolumeValue;     // "80%"
  Ref<ui::Slider> MusicSlider;   // the range of keys::MusicVolume, whole numbers
  Ref<ui::Text> MusicValue;
  Ref<ui::Button> ShakeSwitch;  // its own image shows switchOn or switchOff
  Ref<ui::Text> ShakeValue;     // "ON" or "OFF"
  std::shared_ptr<const Sprite> switchOn, switchOff;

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

private:
  // A slider's value as a whole percent within the key's range; -1 without the slider.
  static int percent_of(const Ref<ui::Slider>& slider, keys::PrefKey key);
  void store(const Ref<ui::Slider>& slider, keys::PrefKey key);
  static void show(const Ref<ui::Text>& label, int percent);
  void show_shake(bool on);
};

}  // namespace sd
