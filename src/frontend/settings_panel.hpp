// The main menu's settings panel (`HomeButton::Amthanh`): the sound toggle (HomeButton's), the
// effects volume slider and the screen-shake switch. The settings live in the preference store
// ("SfxVolume", "ScreenShake") and are shown from it whenever the panel opens. The switch is
// stored when pressed; the volume when the slider is let go (or the panel closes while it is
// held), so that a drag writes the file once and not for every step.
#pragma once

#include <memory>

#include "platform/core/world.hpp"
#include "platform/render/graphics.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

class SettingsPanel : public ComponentOf<SettingsPanel> {
public:
  Ref<ui::Slider> VolumeSlider;  // the range of keys::SfxVolume, whole numbers
  Ref<ui::Text> VolumeValue;     // "80%"
  Ref<ui::Button> ShakeSwitch;   // its own image shows switchOn or switchOff
  Ref<ui::Text> ShakeValue;      // "ON" or "OFF"
  std::shared_ptr<const Sprite> switchOn, switchOff;

  SettingsPanel();
  // Shows the stored settings.
  void on_activate() override;
  // Stores a volume still held.
  void on_deactivate() override;

  // Bound to the slider's value-changed event: shows the volume.
  void VolumeChanged();
  // Bound to the slider's release: stores the volume and plays the button sound at it.
  void VolumeReleased();
  // Bound to the switch: turns screen shake off or on, with the button sound.
  void ShakeClick();

private:
  int slider_percent() const;
  void store_volume();
  void show_volume(int percent);
  void show_shake(bool on);
};

}  // namespace sd
